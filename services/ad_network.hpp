#pragma once

// What shows the advertisements of the advertising package: the network behind it. The package
// asks it whether each placement is ready and to show it; a network reports the end of a
// rewarded advertisement through AdvertisingPackage::ReportRewardedCompleted or
// ReportRewardedSkipped, on the main thread, after the advertisement has gone.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual bool InterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool RewardedReady() = 0;
    virtual void ShowRewarded() = 0;
};

// A network that never has an advertisement ready.
class NoAdNetwork final : public AdNetwork {
  public:
    bool InterstitialReady() override { return false; }
    void ShowInterstitial() override {}
    bool RewardedReady() override { return false; }
    void ShowRewarded() override {}
};
