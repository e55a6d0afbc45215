#pragma once

#include "common/game_enums.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class Toggle;
}

// Makes the toggle on the same object click when its value changes (the new value is ignored).
// Only a hook whose sound type is click plays anything.
class ToggleSound : public engine::Component {
  public:
    UISoundType sound_type_ = UISoundType::click;
    engine::Handle<engine::Toggle> toggle_;

    void OnClickSound(bool value);

  protected:
    void start() override;
};
