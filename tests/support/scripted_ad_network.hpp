#pragma once

#include <memory>

#include "services/ad_network.hpp"
#include "services/advertising_package.hpp"

namespace test_support {

// An advertising network a test drives: a placement is ready when the test says so, shows are
// counted, and the end of a rewarded advertisement is reported when the test asks, as often as it
// asks (a real package may report one advertisement twice).
class ScriptedAdNetwork : public AdNetwork {
  public:
    bool interstitialReady = false;
    bool rewardedReady = false;
    int interstitialShows = 0;
    int rewardedShows = 0;

    bool InterstitialReady() override { return interstitialReady; }
    void ShowInterstitial() override { ++interstitialShows; }
    bool RewardedReady() override { return rewardedReady; }
    void ShowRewarded() override { ++rewardedShows; }

    static void complete() { AdvertisingPackage::ReportRewardedCompleted("scripted", "rewarded"); }
    static void skip() { AdvertisingPackage::ReportRewardedSkipped("scripted", "rewarded"); }

    // A fresh network, selected as the package's; it lives until another is selected.
    static ScriptedAdNetwork& install() {
        auto network = std::make_unique<ScriptedAdNetwork>();
        ScriptedAdNetwork& installed = *network;
        AdvertisingPackage::Select(std::move(network));
        return installed;
    }
};

}  // namespace test_support
