/*
 * Turns the advertising package's two rewarded events into one yes or no for Callback. Show either
 * starts an advertisement, whose result arrives later through the handlers subscribed in onEnable,
 * or answers false at once. Every outcome passes through report.
 */
#include "services/ad_rewarded_video.hpp"

#include "engine/log.hpp"
#include "services/advertising_package.hpp"

single_instance::BareOrPlaced<ADRewardedVideo> ADRewardedVideo::instance_;

// Starts with the do-nothing callback, so a result that comes before anyone sets one is harmless.
ADRewardedVideo::ADRewardedVideo() : Callback(NoReward()) {}

const ADRewardedVideo::RewardCallback& ADRewardedVideo::NoReward() {
    static const RewardCallback none = [](bool) {};
    return none;
}

ADRewardedVideo& ADRewardedVideo::Instance() {
    return instance_.get();
}

void ADRewardedVideo::awake() {
    instance_ = this;
    if (!AdvertisingPackage::IsInitialized()) {
        AdvertisingPackage::Initialize();
    }
}

void ADRewardedVideo::onEnable() {
    // The flag keeps a repeated enable from subscribing twice, which would report each result
    // twice and lose the first pair of ids.
    if (subscribed_) {
        return;
    }
    // The events belong to the package and not to this component, so the handlers hold a handle
    // and check it.
    const engine::Handle<ADRewardedVideo> self(this);
    completedId_ = AdvertisingPackage::RewardedAdCompleted().add(
        [self](std::string_view network, std::string_view placement) {
            if (ADRewardedVideo* v = self.get()) {
                v->OnRewardedCompleted(network, placement);
            }
        });
    skippedId_ = AdvertisingPackage::RewardedAdSkipped().add(
        [self](std::string_view network, std::string_view placement) {
            if (ADRewardedVideo* v = self.get()) {
                v->OnRewardedSkipped(network, placement);
            }
        });
    subscribed_ = true;
}

void ADRewardedVideo::onDisable() {
    if (!subscribed_) {
        return;
    }
    AdvertisingPackage::RewardedAdCompleted().remove(completedId_);
    AdvertisingPackage::RewardedAdSkipped().remove(skippedId_);
    subscribed_ = false;
}

void ADRewardedVideo::Show() {
    if (AdvertisingPackage::IsRewardedVideoReady()) {
        AdvertisingPackage::ShowRewardedVideo();
        return;
    }
    // Nothing was ready, so the caller hears false before Show returns.
    report(false);
}

void ADRewardedVideo::OnRewardedCompleted(std::string_view network, std::string_view placement) {
    (void)network;
    (void)placement;
    engine::logInfo("Rewarded ad has completed. The user should be rewarded now.");
    report(true);
}

void ADRewardedVideo::OnRewardedSkipped(std::string_view network, std::string_view placement) {
    (void)network;
    (void)placement;
    engine::logInfo("Rewarded ad was skipped. The user should NOT be rewarded.");
    report(false);
}

void ADRewardedVideo::report(bool rewarded) {
    // A copy: the callback usually puts a do-nothing callback back into the slot.
    const RewardCallback callback = Callback ? Callback : NoReward();
    // An empty std::function would throw when called, so NoReward stands in for it.
    callback(rewarded);
}
