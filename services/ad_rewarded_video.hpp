#pragma once

#include <functional>
#include <string_view>

#include "common/single_instance.hpp"
#include "engine/component.hpp"
#include "engine/selectable.hpp"

// Shows a rewarded advertisement and reports the outcome to Callback once: true after a
// completed advertisement, false when none was ready (before Show returns) or it was skipped.
// The caller sets Callback right before Show. Registers itself in its creation step
// (initialising the package if nobody has); with none placed, Instance makes a bare one whose
// Callback does nothing.
class ADRewardedVideo : public engine::Component {
  public:
    using RewardCallback = std::function<void(bool)>;

    ADRewardedVideo();

    static ADRewardedVideo& Instance();
    static void resetForTests() { instance_.resetForTests(); }

    // One slot, replaced by each caller.
    RewardCallback Callback;

    void Show();
    // The package's rewarded-advertisement events, heard while this component is enabled.
    void OnRewardedCompleted(std::string_view network, std::string_view placement);
    void OnRewardedSkipped(std::string_view network, std::string_view placement);

    // A callback that does nothing, shared by every empty slot.
    static const RewardCallback& NoReward();

    static single_instance::BareOrPlaced<ADRewardedVideo> instance_;

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    // Hands the outcome to the callback in the slot (nothing happens for an empty slot).
    void report(bool rewarded);

    engine::Listeners<std::string_view, std::string_view>::Id completedId_ = 0;
    engine::Listeners<std::string_view, std::string_view>::Id skippedId_ = 0;
    bool subscribed_ = false;
};
