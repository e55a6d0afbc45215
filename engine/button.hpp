#pragma once

#include "engine/selectable.hpp"

namespace engine {

// A tappable button. A tap that reaches it calls its click listeners in order.
class Button : public Selectable {
  public:
    Listeners<>& onClick() { return onClick_; }
    // Calls the click listeners as a tap does (whether or not the button is interactable).
    void click() { onClick_.invoke(); }
    void tap() override { click(); }

  private:
    Listeners<> onClick_;
};

}  // namespace engine
