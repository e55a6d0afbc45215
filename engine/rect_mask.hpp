#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

// A clipping rectangle on a panel: everything drawn in its object's subtree shows only inside
// the clip, and taps reach the subtree's widgets only there. The clip is the object's
// rectangle with its edges moved in by the insets (negative insets move them out), in the
// rectangle's own units. Masks nest: below several, the clip is where they all overlap. A
// disabled mask, or one on an object without a rectangle, clips nothing.
class RectMask : public Component {
  public:
    struct Insets {
        float left = 0.0f;
        float bottom = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        friend constexpr bool operator==(const Insets&, const Insets&) = default;
    };

    RectMask() : Component(Kind::Mask) {}

    Insets insets() const { return insets_; }
    void setInsets(Insets insets);
    // The clip on the canvas (empty without a rectangle).
    Rect clipRect() const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    Insets insets_;
};

}  // namespace engine
