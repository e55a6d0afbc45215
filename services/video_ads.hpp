#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/single_instance.hpp"
#include "engine/component.hpp"
#include "services/video_ad_sdk.hpp"

// A video advertisement through the direct SDK (nothing in the game shows one). Initialises the
// SDK in its start step when the platform supports it. Registers itself in its creation step; with
// none placed, Instance makes a bare one.
class VideoAds : public engine::Component {
  public:
    using RewardCallback = std::function<void(bool)>;

    // The ad network's game identifier unless the scene sets another (a 7-digit number).
    static constexpr std::string_view kDefaultGameId = "1000000";

    VideoAds();

    static VideoAds& Instance();
    static void resetForTests() { instance_.resetForTests(); }

    std::string gameId{kDefaultGameId};
    std::string placementId_01;  // "video"
    std::string placementId_02;  // "rewardedVideo"
    RewardCallback Callback;

    // Shows the rewarded placement when `reward` is true, else the plain one.
    void ShowAd(bool reward);
    void HandleShowResult(VideoAdSdk::ShowResult result);

    static single_instance::BareOrPlaced<VideoAds> instance_;

  protected:
    void awake() override;
    void start() override;
};
