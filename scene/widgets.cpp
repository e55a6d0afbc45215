/*
 * Builds the basic pieces that screens are made of. A Place describes anchors, pivot, position and
 * size; addNode turns it into a child object, and the larger builders put images, labels and
 * controls on such nodes. Pictures come from the SceneArt passed in, drawn for the size in the
 * Place. Once a tree is complete, scaleDesign can resize it as a whole.
 */
#include "scene/widgets.hpp"

#include <algorithm>
#include <utility>

#include "assets/palette.hpp"
#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "engine/toggle.hpp"
#include "ui/localized_text.hpp"

namespace game_scene {

namespace palette = assets::palette;
using engine::Vec2;

Place centered(Vec2 offset, Vec2 size) {
    return Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size};
}

// Anchor and pivot both sit on the top edge and y grows upwards, hence the minus: fromTop 40 puts
// the object's top 40 units below its parent's.
Place topCentered(float fromTop, Vec2 size) {
    return Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -fromTop}, size};
}

Place bottomCentered(float fromBottom, Vec2 size) {
    return Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, fromBottom}, size};
}

// With the anchors on the parent's corners, the size is a difference from the parent's. An inset
// of 10 gives -20 in each direction, and a negative inset makes the object larger than its parent.
Place stretched(float inset) {
    return Place{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {}, {-2.0f * inset, -2.0f * inset}};
}

engine::GameObject& addRootCanvas(engine::Scene& scene, std::string name) {
    engine::GameObject& root = scene.createRoot(std::move(name));
    auto& rect = root.addComponent<engine::LayoutRect>();
    rect.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.setSizeDelta({0.0f, 0.0f});
    root.addComponent<engine::Canvas>();
    root.addComponent<engine::PointerHitTester>();
    return root;
}

// Child objects in this file are all created here, so each has a LayoutRect before anything else
// is added to it.
engine::GameObject& addNode(engine::GameObject& parent, std::string name, const Place& place) {
    engine::GameObject& object = parent.createChild(std::move(name));
    auto& rect = object.addComponent<engine::LayoutRect>();
    rect.setAnchors(place.anchorMin, place.anchorMax);
    rect.setPivot(place.pivot);
    rect.setSizeDelta(place.size);
    rect.setAnchoredPosition(place.position);
    return object;
}

engine::Image& addImage(engine::GameObject& object, engine::PicturePtr picture,
                        engine::Color tint) {
    auto& image = object.addComponent<engine::Image>();
    image.setPicture(std::move(picture));
    image.setColor(tint);
    return image;
}

engine::Image& addImage(engine::GameObject& object, const engine::LazyPicturePtr& picture,
                        engine::Color tint) {
    auto& image = object.addComponent<engine::Image>();
    image.setPicture(picture);
    image.setColor(tint);
    return image;
}

// Lets callers pass a bare nullptr for an image without a picture; the explicit empty PicturePtr
// selects the first overload.
engine::Image& addImage(engine::GameObject& object, std::nullptr_t, engine::Color tint) {
    return addImage(object, engine::PicturePtr(), tint);
}

engine::TextLabel& addText(engine::GameObject& object, std::string text, const TextStyle& style) {
    auto& label = object.addComponent<engine::TextLabel>();
    label.setText(std::move(text));
    label.setFontSize(style.size);
    label.setColor(toEngine(style.color));
    label.setAlignment(style.align, engine::VAlign::Middle);
    return label;
}

// The label shows the current text at once, and the key is kept beside it on the same object in a
// LocalizedText.
engine::TextLabel& addText(engine::GameObject& object, TextKey key, const TextStyle& style) {
    engine::TextLabel& label = addText(object, texts::get(key), style);
    object.addComponent<LocalizedText>().key = key;
    return label;
}

engine::GameObject& addLabel(engine::GameObject& parent, std::string name, const Place& place,
                             std::string text, const TextStyle& style) {
    engine::GameObject& object = addNode(parent, std::move(name), place);
    addText(object, std::move(text), style);
    return object;
}

engine::GameObject& addLabel(engine::GameObject& parent, std::string name, const Place& place,
                             TextKey key, const TextStyle& style) {
    engine::GameObject& object = addNode(parent, std::move(name), place);
    addText(object, key, style);
    return object;
}

// The four styles set only the fill and text colours; the icon and text size keep ButtonStyle's
// defaults.
ButtonStyle primaryButton() {
    return {palette::kButtonPrimary, palette::kTextOnButton};
}
ButtonStyle secondaryButton() {
    return {palette::kButtonSecondary, palette::kTextOnLightButton};
}
ButtonStyle confirmButton() {
    return {palette::kButtonConfirm, palette::kTextOnButton};
}
ButtonStyle dangerButton() {
    return {palette::kButtonDanger, palette::kTextOnButton};
}

// The corner radius is half the height, which makes the ends full half circles. The place must
// hold a real size, as the picture is drawn from it; the negative difference that stretched()
// gives would not do.
engine::Button& addButton(const SceneArt& art, engine::GameObject& parent, std::string name,
                          const Place& place, std::string caption, const ButtonStyle& style) {
    engine::GameObject& object = addNode(parent, std::move(name), place);
    engine::Image& image =
        addImage(object, art.roundedRect(place.size, place.size.y / 2.0f), toEngine(style.fill));
    auto& button = object.addComponent<engine::Button>();
    button.setTargetImage(&image);

    // Icon::Count stands for no icon. Otherwise the icon takes half the button's height, at most
    // 64: a height of 100 gives 50, and the label moves right by (50 + 16) / 2 = 33 to make room
    // for the icon and a gap of 16.
    const bool withIcon = style.icon != assets::Icon::Count;
    const float iconSize = std::min(place.size.y * 0.5f, 64.0f);
    const float shift = withIcon ? (iconSize + 16.0f) / 2.0f : 0.0f;
    if (withIcon) {
        // The icon's x depends on the caption, so it is worked out before the caption is moved
        // into the label below.
        engine::GameObject& icon =
            addNode(object, "Icon",
                    centered({captionIconX(caption, style.textSize), 0.0f}, {iconSize, iconSize}));
        addImage(icon, art.icon(style.icon), toEngine(style.text));
    }
    addLabel(object, "Label", centered({shift, 0.0f}, {place.size.x - 40.0f, place.size.y}),
             std::move(caption), {style.textSize, style.text});
    return button;
}

engine::Button& addButton(const SceneArt& art, engine::GameObject& parent, std::string name,
                          const Place& place, TextKey caption, const ButtonStyle& style) {
    engine::Button& button =
        addButton(art, parent, std::move(name), place, texts::get(caption), style);
    // Label and Icon are found by the names the overload above gives them, so the names must
    // change together. Label is always there, Icon only when the style has one. The icon's
    // rectangle goes along with the key because its position depends on the caption's text.
    engine::GameObject& object = *button.gameObject();
    auto& localized = object.find("Label")->addComponent<LocalizedText>();
    localized.key = caption;
    if (engine::GameObject* icon = object.find("Icon")) {
        localized.icon = icon->rect();
    }
    return button;
}

engine::Button& addIconButton(const SceneArt& art, engine::GameObject& parent, std::string name,
                              const Place& place, assets::Icon icon, assets::Color fill,
                              assets::Color iconColor) {
    engine::GameObject& object = addNode(parent, std::move(name), place);
    engine::Image& image = addImage(object, art.disc(), toEngine(fill));
    auto& button = object.addComponent<engine::Button>();
    button.setTargetImage(&image);
    // The glyph is a square of half the shorter side, so it fits a place that is not square: 120
    // by 90 gives 45.
    const float side = std::min(place.size.x, place.size.y) * 0.5f;
    engine::GameObject& glyph = addNode(object, "Icon", centered({}, {side, side}));
    addImage(glyph, art.icon(icon), toEngine(iconColor));
    return button;
}

engine::Toggle& addSwitch(const SceneArt& art, engine::GameObject& parent, std::string name,
                          const Place& place) {
    engine::GameObject& object = addNode(parent, std::move(name), place);
    engine::Image& track = addImage(object, art.switchOff(), engine::Color::white());
    auto& toggle = object.addComponent<engine::Toggle>();
    toggle.setTargetImage(&track);
    // The "On" picture covers the whole track and is handed to the toggle as its graphic, while
    // the off track stays underneath as the target image.
    engine::GameObject& on = addNode(object, "On", stretched());
    toggle.setGraphic(&addImage(on, art.switchOn(), engine::Color::white()));
    return toggle;
}

engine::GameObject& addCard(const SceneArt& art, engine::GameObject& parent, std::string name,
                            const Place& place) {
    constexpr float kRadius = 48.0f;
    constexpr float kBlur = 36.0f;
    engine::GameObject& card = addNode(parent, std::move(name), place);
    // The negative inset leaves room for the blur around the card: a card of 600 by 400 gets a
    // shadow node of 672 by 472, moved 14 down. The picture is still asked for with the card's own
    // size, and the blur is passed separately.
    Place shadowPlace = stretched(-kBlur);
    shadowPlace.position = {0.0f, -14.0f};
    engine::GameObject& shadow = addNode(card, "Shadow", shadowPlace);
    addImage(shadow, art.shadow(place.size, kRadius, kBlur), toEngine(palette::kPanelShadow));
    engine::GameObject& surface = addNode(card, "Surface", stretched());
    addImage(surface, art.roundedRect(place.size, kRadius), toEngine(palette::kPanel));
    return card;
}

// Multiplies the values as they stand, so it belongs after the tree is built and must run once:
// 1.5 applied twice gives 2.25. Anchors and pivots are fractions of a rectangle and need no
// scaling.
void scaleDesign(engine::GameObject& root, float factor) {
    if (factor == 1.0f) {
        return;
    }
    // The root's size is scaled but its position is kept, so the loop below skips it; otherwise
    // its size would be scaled twice.
    if (engine::LayoutRect* rect = root.rect()) {
        rect->setSizeDelta(rect->sizeDelta() * factor);
    }
    for (engine::LayoutRect* rect : root.getComponentsInChildren<engine::LayoutRect>()) {
        if (rect->gameObject() != &root) {
            rect->setAnchoredPosition(rect->anchoredPosition() * factor);
            rect->setSizeDelta(rect->sizeDelta() * factor);
        }
    }
    for (engine::TextLabel* label : root.getComponentsInChildren<engine::TextLabel>()) {
        label->setFontSize(label->fontSize() * factor);
    }
}

}  // namespace game_scene
