/*
 * Shows a video through VideoAdSdk and turns its result into a yes or no for Callback. The
 * creation step registers the component, the start step initialises the SDK, and ShowAd hands over
 * a lambda that leads back to HandleShowResult. Only a finished video yields true.
 */
#include "services/video_ads.hpp"

#include "engine/log.hpp"
#include "services/advertising_package.hpp"

single_instance::BareOrPlaced<VideoAds> VideoAds::instance_;

VideoAds::VideoAds()
    : placementId_01("video"), placementId_02("rewardedVideo"), Callback([](bool) {}) {}

VideoAds& VideoAds::Instance() {
    return instance_.get();
}

void VideoAds::awake() {
    instance_ = this;
    // Advertising may already have been initialised elsewhere, so it is done here only if needed.
    if (!AdvertisingPackage::IsInitialized()) {
        AdvertisingPackage::Initialize();
    }
}

void VideoAds::start() {
    if (VideoAdSdk::IsSupported()) {
        VideoAdSdk::Initialize(gameId, true);
    }
}

void VideoAds::ShowAd(bool reward) {
    // A placed wrapper may be destroyed before the SDK answers; a bare one lives to the end of
    // the process.
    const engine::Handle<VideoAds> placed(this);
    // A live handle leaves bare null, so the lambda looks the component up through the handle and
    // does nothing once it is gone. Without a live handle the raw pointer is used.
    VideoAds* bare = placed.live() ? nullptr : this;
    VideoAdSdk::ShowOptions options;
    options.resultCallback = [placed, bare](VideoAdSdk::ShowResult result) {
        if (VideoAds* target = bare != nullptr ? bare : placed.get()) {
            target->HandleShowResult(result);
        }
    };
    VideoAdSdk::Show(reward ? placementId_02 : placementId_01, options);
}

void VideoAds::HandleShowResult(VideoAdSdk::ShowResult result) {
    // Works on a copy, so a callback that assigns a new Callback does not destroy the function
    // being run. An empty Callback is replaced by one that does nothing.
    const RewardCallback callback = Callback ? Callback : RewardCallback([](bool) {});
    switch (result) {
        case VideoAdSdk::ShowResult::Finished:
            engine::logInfo("Video completed - Offer a reward to the player");
            callback(true);
            break;
        case VideoAdSdk::ShowResult::Skipped:
            engine::logWarning("Video was skipped - Do NOT reward the player");
            callback(false);
            break;
        case VideoAdSdk::ShowResult::Failed:
            callback(false);
            engine::logError("Video failed to show");
            break;
    }
}
