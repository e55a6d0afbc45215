/*
 * Decides when each placement counts as loaded and shows it on the scene's card. Both show
 * functions repeat the readiness test, then hand the card a callback that sets the next load time
 * when it closes. For rewarded cards that callback also passes the outcome to AdvertisingPackage.
 */
#include "services/house_ad_network.hpp"

#include "services/advertising_package.hpp"
#include "services/house_ad_card.hpp"

namespace {

engine::TimeUnits now() {
    return engine::Time::clock().now;
}

engine::TimeUnits loadedAt() {
    return now() + engine::unitsFromSeconds(HouseAdNetwork::kLoadSeconds);
}

// The card, when it can show one now and the placement loaded by `loaded`.
HouseAdCard* readyCard(engine::TimeUnits loaded) {
    HouseAdCard* card = HouseAdCard::Instance.get();
    // The load time itself counts as ready.
    return card != nullptr && !card->IsShowing() && now() >= loaded ? card : nullptr;
}

}  // namespace

HouseAdNetwork::HouseAdNetwork() : loads_(std::make_shared<Loads>()) {
    // The first load time is measured from clock zero, not from construction: a network created at
    // 10 seconds is ready at once if a card is free.
    loads_->interstitial = engine::unitsFromSeconds(kLoadSeconds);
    loads_->rewarded = loads_->interstitial;
}

bool HouseAdNetwork::InterstitialReady() {
    return readyCard(loads_->interstitial) != nullptr;
}

void HouseAdNetwork::ShowInterstitial() {
    HouseAdCard* card = readyCard(loads_->interstitial);
    if (card == nullptr) {
        return;
    }
    // The weak pointer lets the card outlive this network; the load time is then simply not
    // updated.
    card->Show(HouseAdCard::Kind::Interstitial, [loads = std::weak_ptr<Loads>(loads_)](bool) {
        if (auto l = loads.lock()) {
            l->interstitial = loadedAt();
        }
    });
}

bool HouseAdNetwork::RewardedReady() {
    return readyCard(loads_->rewarded) != nullptr;
}

void HouseAdNetwork::ShowRewarded() {
    HouseAdCard* card = readyCard(loads_->rewarded);
    if (card == nullptr) {
        return;
    }
    card->Show(HouseAdCard::Kind::Rewarded, [loads = std::weak_ptr<Loads>(loads_)](bool completed) {
        if (auto l = loads.lock()) {
            // Set before the outcome is reported, so a listener that asks for readiness sees the
            // new load time. A card closed at 20 seconds is loaded again at 23.
            l->rewarded = loadedAt();
        }
        // Outside the lock test, so listeners hear the outcome even if the network has been
        // replaced meanwhile.
        if (completed) {
            AdvertisingPackage::ReportRewardedCompleted(kNetworkName, kRewardedPlacement);
        } else {
            AdvertisingPackage::ReportRewardedSkipped(kNetworkName, kRewardedPlacement);
        }
    });
}
