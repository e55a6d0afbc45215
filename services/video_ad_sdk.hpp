#pragma once

#include <functional>
#include <string>
#include <string_view>

// The direct video-advertisement SDK behind VideoAds: "video" is a plain video that can be
// skipped after 2 s, "rewardedVideo" a rewarded one that can be closed (skipped) from the start;
// both run 5 s and are shown as the scene's house-advertisement card. A show reports finished
// (watched to the end), skipped (closed early) or failed (not initialised, an unknown
// placement, no card to show it on, or a card already showing); failures are reported at once,
// the others after the card has gone. Supported on this desktop when the game runs with house
// advertisements.
class VideoAdSdk {
  public:
    enum class ShowResult { Failed, Skipped, Finished };
    struct ShowOptions {
        std::function<void(ShowResult)> resultCallback;
    };

    static constexpr std::string_view kVideoPlacement = "video";
    static constexpr std::string_view kRewardedPlacement = "rewardedVideo";

    static bool IsSupported();
    static void SetSupported(bool supported);
    static void Initialize(std::string_view gameId, bool testMode);
    static void Show(std::string_view placementId, const ShowOptions& options);

    // Tests only.
    struct State {
        bool supported = false;
        bool initialized = false;
        std::string gameId;
        bool testMode = false;
        std::string lastPlacement;
    };
    static State& StateForTests();
    static void resetForTests();
};
