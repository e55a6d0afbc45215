#pragma once

#include "common/single_instance.hpp"
#include "engine/component.hpp"

// Shows the mediation package's interstitial advertisement when one is ready. Registers itself
// in its creation step (initialising the package if nobody has); with none placed, Instance makes
// a bare one.
class ADInterstitial : public engine::Component {
  public:
    static ADInterstitial& Instance();
    static void resetForTests() { instance_.resetForTests(); }

    // Shows an interstitial if one is ready; otherwise does nothing.
    void Show();

    static single_instance::BareOrPlaced<ADInterstitial> instance_;

  protected:
    void awake() override;
};
