/*
 * Keeps the state of the drawn components and calls markVisualChange() when a change may show.
 * Most setters mark even when given the value they already hold; the hover, press and setIsOn()
 * paths skip an equal one. An Image may also hang on a lazy picture, which it asks for only while
 * it is enabled. Opacity and clipping are worked out on each call from the object tree and the
 * layout, with nothing cached here.
 */
#include <algorithm>
#include <cmath>

#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/scene.hpp"
#include "engine/selectable.hpp"
#include "engine/text_label.hpp"
#include "engine/toggle.hpp"
#include "engine/visual_changes.hpp"

// Property setters of the plain widgets; each change may alter what is drawn.
namespace engine {

void Image::setPicture(PicturePtr picture) {
    // Drops the lazy source first, so that onEnable() does not ask for a picture this one has
    // replaced.
    lazy_.reset();
    picture_ = std::move(picture);
    markVisualChange();
}
void Image::setPicture(const LazyPicturePtr& picture) {
    if (!picture) {
        // The typed null selects the other overload, which clears both the lazy source and the
        // picture.
        setPicture(PicturePtr());
        return;
    }
    lazy_ = picture;
    picture_ = picture->picture();
    picture->attach(*this);
    markVisualChange();
    // A disabled image does not ask yet; onEnable() does when the picture is still awaited.
    if (isActiveAndEnabled()) {
        lazy_->want();
    }
}
// Unlike setPicture(), this keeps lazy_, so the image stays tied to its source.
void Image::showLazy(PicturePtr picture) {
    picture_ = std::move(picture);
    markVisualChange();
}
void Image::setColor(Color color) {
    color_ = color;
    markVisualChange();
}
void Image::onEnable() {
    markVisualChange();
    // About to be drawn: a picture made only when needed is needed now.
    if (awaitingPicture()) {
        lazy_->want();
    }
}
void Image::onDisable() {
    markVisualChange();
}

void TextLabel::setText(std::string text) {
    text_ = std::move(text);
    markVisualChange();
}
float TextLabel::fontSize() const {
    const Scene* owner = scene();
    // The scene's minimum applies on reading only: size 12 under a minimum of 16 gives 16, while
    // fontSize_ stays 12.
    return owner != nullptr ? std::max(fontSize_, owner->minimumFontSize()) : fontSize_;
}
void TextLabel::setFontSize(float size) {
    fontSize_ = size;
    markVisualChange();
}
void TextLabel::setColor(Color color) {
    color_ = color;
    markVisualChange();
}
void TextLabel::setAlignment(HAlign h, VAlign v) {
    hAlign_ = h;
    vAlign_ = v;
    markVisualChange();
}
void TextLabel::setOutline(Color color, float width) {
    outlineColor_ = color;
    outlineWidth_ = width;
    markVisualChange();
}
void TextLabel::onEnable() {
    markVisualChange();
}
void TextLabel::onDisable() {
    markVisualChange();
}

void Selectable::setInteractable(bool interactable) {
    interactable_ = interactable;
    markVisualChange();
}

void Selectable::setHovered(bool hovered) {
    if (hovered_ != hovered) {
        hovered_ = hovered;
        markVisualChange();
    }
}
void Selectable::setPressed(bool pressed) {
    if (pressed == pressed_) {
        return;
    }
    pressed_ = pressed;
    markVisualChange();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) {
        return;
    }
    // State and graphic change before the listeners run, so they see the new value; one that sets
    // the same value again stops at the check above.
    setIsOnWithoutNotify(on);
    onValueChanged_.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
    markVisualChange();
}

void Toggle::setGraphic(Image* image) {
    graphic_ = Handle<Image>(image);
    // Brings the new graphic in line with isOn_ at once; the one it replaces keeps its enabled
    // state.
    showGraphic();
}

void Toggle::showGraphic() {
    if (Image* g = graphic_.get()) {
        g->setEnabled(isOn_);
    }
}

void GroupOpacity::setAlpha(float alpha) {
    alpha_ = clamp01(alpha);
    markVisualChange();
}
void GroupOpacity::onEnable() {
    markVisualChange();
}
void GroupOpacity::onDisable() {
    markVisualChange();
}

float GroupOpacity::effectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (c->kind() == Component::Kind::Group && c->enabled()) {
                alpha *= static_cast<const GroupOpacity&>(*c).alpha();
            }
        }
    }
    return alpha;
}

void RectMask::setInsets(Insets insets) {
    insets_ = insets;
    markVisualChange();
}
Rect RectMask::clipRect() const {
    const GameObject* object = gameObject();
    const LayoutRect* rect = object != nullptr ? object->rect() : nullptr;
    if (rect == nullptr) {
        return {};
    }
    const Rect world = rect->worldRect();
    const Vec2 scale = rect->worldScale();
    // Insets are scaled to world units, by size without sign so that a mirrored object still
    // shrinks inwards. With x 100, width 200, scale 2 and insets of 10, left is 120, right 280 and
    // the width 160.
    const float sx = std::fabs(scale.x);
    const float sy = std::fabs(scale.y);
    const float left = world.x + insets_.left * sx;
    const float bottom = world.y + insets_.bottom * sy;
    const float right = world.x + world.w - insets_.right * sx;
    const float top = world.y + world.h - insets_.top * sy;
    // Insets that overlap give an empty rectangle, not a negative size.
    return {left, bottom, std::max(right - left, 0.0f), std::max(top - bottom, 0.0f)};
}
void RectMask::onEnable() {
    markVisualChange();
}
void RectMask::onDisable() {
    markVisualChange();
}

void Canvas::onEnable() {
    markVisualChange();
}
void Canvas::onDisable() {
    markVisualChange();
}

}  // namespace engine
