/*
 * Keeps the mediation layer's data in one process-wide record: initialisation and consent state,
 * two listener lists and the selected network. Readiness and show calls go straight to that
 * network, and outcomes come back when a Report function invokes the matching list. Initialisation
 * and consent are only recorded here; neither gates a readiness or show call.
 */
#include "services/advertising_package.hpp"

namespace {

struct Package {
    AdvertisingPackage::State state;
    AdvertisingPackage::RewardedEvent completed;
    AdvertisingPackage::RewardedEvent skipped;
    std::unique_ptr<AdNetwork> network = std::make_unique<NoAdNetwork>();
};

Package& package() {
    // Built on first use, so a static initialiser in another source file can call in without
    // depending on initialisation order.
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
    // Counts repeated calls too, while the flag just stays true.
    ++s.initializeCalls;
}

bool AdvertisingPackage::IsInterstitialReady() {
    return Network().InterstitialReady();
}

void AdvertisingPackage::ShowInterstitial() {
    Network().ShowInterstitial();
}

bool AdvertisingPackage::IsRewardedVideoReady() {
    return Network().RewardedReady();
}

void AdvertisingPackage::ShowRewardedVideo() {
    Network().ShowRewarded();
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
    // Counts calls, not changes of value: revoking twice in a row adds two.
    ++s.consentChanges;
}

bool AdvertisingPackage::ConsentGranted() {
    return package().state.consent;
}

// Destroys the previous network, so a reference obtained earlier from Network() must not be kept
// across this call. Replacing null with a NoAdNetwork keeps the dereference in Network() valid.
void AdvertisingPackage::Select(std::unique_ptr<AdNetwork> network) {
    package().network = network ? std::move(network) : std::make_unique<NoAdNetwork>();
}

AdNetwork& AdvertisingPackage::Network() {
    return *package().network;
}

void AdvertisingPackage::ReportRewardedCompleted(std::string_view network,
                                                 std::string_view placement) {
    package().completed.invoke(network, placement);
}

void AdvertisingPackage::ReportRewardedSkipped(std::string_view network,
                                               std::string_view placement) {
    package().skipped.invoke(network, placement);
}

AdvertisingPackage::State& AdvertisingPackage::StateForTests() {
    return package().state;
}

void AdvertisingPackage::resetForTests() {
    Package& p = package();
    p.state = State{};
    p.completed.clear();
    p.skipped.clear();
    p.network = std::make_unique<NoAdNetwork>();
}
