#pragma once

#include <functional>
#include <string>
#include <string_view>

// The direct video-advertisement SDK behind VideoAds. There is none on a desktop: the local SDK
// reports that it is not supported and fails every show. Tests can make it supported and choose
// the result of a show.
class VideoAdSdk {
  public:
    enum class ShowResult { Failed, Skipped, Finished };
    struct ShowOptions {
        std::function<void(ShowResult)> resultCallback;
    };

    static bool IsSupported();
    static void Initialize(std::string_view gameId, bool testMode);
    static void Show(std::string_view placementId, const ShowOptions& options);

    // Tests only.
    struct State {
        bool supported = false;
        bool initialized = false;
        std::string gameId;
        bool testMode = false;
        std::string lastPlacement;
        ShowResult nextResult = ShowResult::Failed;
    };
    static State& StateForTests();
    static void resetForTests();
};
