#pragma once

#include <memory>
#include <string_view>

#include "engine/selectable.hpp"
#include "services/ad_network.hpp"

// The advertising mediation package the ad wrappers talk to: the initialisation of its runtime,
// readiness and show of the interstitial and the rewarded placement, the rewarded-advertisement
// events and the data-privacy consent (kept in memory). The advertisements themselves come from
// the selected network: a NoAdNetwork (nothing is ever ready) until another is selected.
class AdvertisingPackage {
  public:
    // Rewarded-advertisement events: (ad network, placement).
    using RewardedEvent = engine::Listeners<std::string_view, std::string_view>;

    static bool IsInitialized();
    static void Initialize();

    static bool IsInterstitialReady();
    static void ShowInterstitial();
    static bool IsRewardedVideoReady();
    static void ShowRewardedVideo();

    static RewardedEvent& RewardedAdCompleted();
    static RewardedEvent& RewardedAdSkipped();

    static void GrantConsent();
    static void RevokeConsent();
    static bool ConsentGranted();

    // The network behind the package; nullptr selects a NoAdNetwork.
    static void Select(std::unique_ptr<AdNetwork> network);
    static AdNetwork& Network();
    // Raised by the network when a rewarded advertisement ends.
    static void ReportRewardedCompleted(std::string_view network, std::string_view placement);
    static void ReportRewardedSkipped(std::string_view network, std::string_view placement);

    // Tests only.
    struct State {
        bool initialized = false;
        int initializeCalls = 0;
        bool consent = false;
        int consentChanges = 0;
    };
    static State& StateForTests();
    // Back to a fresh package: not initialised, no consent, no subscribers, no network.
    static void resetForTests();
};
