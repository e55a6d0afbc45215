#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/selectable.hpp"

// The advertising mediation package the ad wrappers talk to. A desktop has no advertising
// network: this local package initialises, never has an interstitial or a rewarded advertisement
// ready and keeps the data-privacy consent in memory. Tests can make an advertisement ready and
// raise the package's events.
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

    // Tests only.
    struct State {
        bool initialized = false;
        int initializeCalls = 0;
        bool interstitialReady = false;
        bool rewardedReady = false;
        int interstitialShows = 0;
        int rewardedShows = 0;
        bool consent = false;
        int consentChanges = 0;
    };
    static State& StateForTests();
    // Back to a fresh package: not initialised, nothing ready, no consent, no subscribers.
    static void resetForTests();
    // Raises the events as the package does when a rewarded advertisement ends.
    static void CompleteRewardedForTests();
    static void SkipRewardedForTests();
};
