/*
 * Passes each request to show an interstitial on to AdvertisingPackage, and drops it when none is
 * ready.
 */
#include "services/ad_interstitial.hpp"

#include "services/advertising_package.hpp"

single_instance::BareOrPlaced<ADInterstitial> ADInterstitial::instance_;

ADInterstitial& ADInterstitial::Instance() {
    return instance_.get();
}

void ADInterstitial::awake() {
    instance_ = this;
    // ADRewardedVideo makes the same check, so whichever wakes first initialises the package.
    if (!AdvertisingPackage::IsInitialized()) {
        AdvertisingPackage::Initialize();
    }
}

void ADInterstitial::Show() {
    if (AdvertisingPackage::IsInterstitialReady()) {
        AdvertisingPackage::ShowInterstitial();
    }
}
