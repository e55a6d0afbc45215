#pragma once

#include "engine/component.hpp"

namespace engine {

// Marks a drawing root. Canvases nest; a disabled canvas draws nothing of its subtree and
// its widgets cannot be tapped.
class Canvas : public Component {
  public:
    Canvas() : Component(Kind::Canvas) {}

  protected:
    void onEnable() override;
    void onDisable() override;
};

// Routes taps to the widgets of the canvas on its object (and of nested canvases that have no
// hit-tester of their own). Switched off, those widgets ignore taps.
class PointerHitTester : public Component {
  public:
    PointerHitTester() : Component(Kind::HitTester) {}
};

}  // namespace engine
