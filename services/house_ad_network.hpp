#pragma once

#include <memory>
#include <string_view>

#include "engine/time.hpp"
#include "services/ad_network.hpp"

// The desktop's advertising network: house advertisements, shown by the scene's HouseAdCard.
// Each placement is ready from 3 seconds of game time after the start and again 3 seconds after
// each of its cards has closed, as a real network takes a while to load the next one; nothing is
// ready while a card shows or when the scene has no card.
class HouseAdNetwork : public AdNetwork {
  public:
    static constexpr double kLoadSeconds = 3.0;
    static constexpr std::string_view kNetworkName = "house";
    static constexpr std::string_view kInterstitialPlacement = "interstitial";
    static constexpr std::string_view kRewardedPlacement = "rewarded";

    HouseAdNetwork();

    bool InterstitialReady() override;
    void ShowInterstitial() override;
    bool RewardedReady() override;
    void ShowRewarded() override;

  private:
    // When each placement is loaded; shared with the cards that show, which may end after the
    // network is replaced.
    struct Loads {
        engine::TimeUnits interstitial = 0;
        engine::TimeUnits rewarded = 0;
    };
    std::shared_ptr<Loads> loads_;
};
