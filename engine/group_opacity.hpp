#pragma once

#include "engine/component.hpp"

namespace engine {

// Multiplies the opacity of everything drawn in its object's subtree by alpha (0 to 1; nested
// groups multiply). With interactable off, taps do not reach the widgets of the subtree, and its
// images stop no tap either: taps go through it to what lies below.
class GroupOpacity : public Component {
  public:
    GroupOpacity() : Component(Kind::Group) {}

    float alpha() const { return alpha_; }
    // Clamped to [0, 1].
    void setAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }

    // Product of the alphas of every enabled group on this object and its parents.
    static float effectiveAlpha(const class GameObject& object);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
};

}  // namespace engine
