#include "services/advertising_package.hpp"

namespace {

constexpr std::string_view kDefaultNetwork = "default";
constexpr std::string_view kDefaultPlacement = "default";

struct Package {
    AdvertisingPackage::State state;
    AdvertisingPackage::RewardedEvent completed;
    AdvertisingPackage::RewardedEvent skipped;
};

Package& package() {
    static Package p;
    return p;
}

}  // namespace

bool AdvertisingPackage::IsInitialized() {
    return package().state.initialized;
}

void AdvertisingPackage::Initialize() {
    State& s = package().state;
    s.initialized = true;
    ++s.initializeCalls;
}

bool AdvertisingPackage::IsInterstitialReady() {
    return package().state.interstitialReady;
}

void AdvertisingPackage::ShowInterstitial() {
    ++package().state.interstitialShows;
}

bool AdvertisingPackage::IsRewardedVideoReady() {
    return package().state.rewardedReady;
}

void AdvertisingPackage::ShowRewardedVideo() {
    ++package().state.rewardedShows;
}

AdvertisingPackage::RewardedEvent& AdvertisingPackage::RewardedAdCompleted() {
    return package().completed;
}

AdvertisingPackage::RewardedEvent& AdvertisingPackage::RewardedAdSkipped() {
    return package().skipped;
}

void AdvertisingPackage::GrantConsent() {
    State& s = package().state;
    s.consent = true;
    ++s.consentChanges;
}

void AdvertisingPackage::RevokeConsent() {
    State& s = package().state;
    s.consent = false;
    ++s.consentChanges;
}

bool AdvertisingPackage::ConsentGranted() {
    return package().state.consent;
}

AdvertisingPackage::State& AdvertisingPackage::StateForTests() {
    return package().state;
}

void AdvertisingPackage::resetForTests() {
    Package& p = package();
    p.state = State{};
    p.completed.clear();
    p.skipped.clear();
}

void AdvertisingPackage::CompleteRewardedForTests() {
    package().completed.invoke(kDefaultNetwork, kDefaultPlacement);
}

void AdvertisingPackage::SkipRewardedForTests() {
    package().skipped.invoke(kDefaultNetwork, kDefaultPlacement);
}
