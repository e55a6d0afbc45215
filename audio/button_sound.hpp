#pragma once

#include "common/game_enums.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class Button;
}

// Makes the button on the same object click: in its start step it adds OnClickSound to the
// button's click listeners. Only a hook whose sound type is click plays anything.
class ButtonSound : public engine::Component {
  public:
    UISoundType sound_type_ = UISoundType::click;
    engine::Handle<engine::Button> button_;

    void OnClickSound();

  protected:
    void start() override;
};
