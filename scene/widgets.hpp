#pragma once

#include <cstddef>
#include <string>

#include "assets/color.hpp"
#include "assets/icons.hpp"
#include "common/texts.hpp"
#include "engine/math.hpp"
#include "engine/text_label.hpp"
#include "scene/art.hpp"

namespace engine {
class Button;
class GameObject;
class Image;
class Scene;
class Toggle;
}  // namespace engine

// Small builders for the widgets of the game's screens, so every screen shares one look.
namespace game_scene {

// Where a rectangle goes in its parent: the usual anchors, pivot, anchored position and size.
struct Place {
    engine::Vec2 anchorMin{0.5f, 0.5f};
    engine::Vec2 anchorMax{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 position{};
    engine::Vec2 size{100.0f, 100.0f};
};

// Centred on the parent's centre, moved by `offset`.
Place centered(engine::Vec2 offset, engine::Vec2 size);
// Centred horizontally, its top `fromTop` below the parent's top edge.
Place topCentered(float fromTop, engine::Vec2 size);
// Centred horizontally, its bottom `fromBottom` above the parent's bottom edge.
Place bottomCentered(float fromBottom, engine::Vec2 size);
// Filling the parent, `inset` units inside each edge.
Place stretched(float inset = 0.0f);

// A new root of the scene covering the whole canvas, drawing and hit-testing what is below it.
engine::GameObject& addRootCanvas(engine::Scene& scene, std::string name);

// A new child with a layout rectangle placed as asked.
engine::GameObject& addNode(engine::GameObject& parent, std::string name, const Place& place);

// An image on `object`, a picture tinted by `tint` (or plain colour without a picture).
engine::Image& addImage(engine::GameObject& object, engine::PicturePtr picture, engine::Color tint);
// An image showing a lazy picture: nothing until the picture is made (see SceneArt).
engine::Image& addImage(engine::GameObject& object, const engine::LazyPicturePtr& picture,
                        engine::Color tint);
// An image of plain colour.
engine::Image& addImage(engine::GameObject& object, std::nullptr_t, engine::Color tint);

struct TextStyle {
    float size = 44.0f;
    assets::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    engine::HAlign align = engine::HAlign::Center;
};
// A text label on `object`.
engine::TextLabel& addText(engine::GameObject& object, std::string text, const TextStyle& style);
// A label showing the text of `key` in the language in use, kept so when it changes.
engine::TextLabel& addText(engine::GameObject& object, TextKey key, const TextStyle& style);
// A new child holding a text label.
engine::GameObject& addLabel(engine::GameObject& parent, std::string name, const Place& place,
                             std::string text, const TextStyle& style);
engine::GameObject& addLabel(engine::GameObject& parent, std::string name, const Place& place,
                             TextKey key, const TextStyle& style);

struct ButtonStyle {
    assets::Color fill;
    assets::Color text;
    float textSize = 46.0f;
    // An icon before the caption; Icon::Count for none.
    assets::Icon icon = assets::Icon::Count;
};
ButtonStyle primaryButton();
ButtonStyle secondaryButton();
ButtonStyle confirmButton();
ButtonStyle dangerButton();

// A pill-shaped button with a caption (child "Label") and an optional icon (child "Icon").
engine::Button& addButton(const SceneArt& art, engine::GameObject& parent, std::string name,
                          const Place& place, std::string caption, const ButtonStyle& style);
// The same with the caption of `key` in the language in use, kept so when it changes.
engine::Button& addButton(const SceneArt& art, engine::GameObject& parent, std::string name,
                          const Place& place, TextKey caption, const ButtonStyle& style);
// A round button showing an icon (child "Icon") on a disc of `fill`.
engine::Button& addIconButton(const SceneArt& art, engine::GameObject& parent, std::string name,
                              const Place& place, assets::Icon icon, assets::Color fill,
                              assets::Color iconColor);
// An on/off switch: the off track is the toggle's image, the on track (child "On") its graphic.
engine::Toggle& addSwitch(const SceneArt& art, engine::GameObject& parent, std::string name,
                          const Place& place);

// A white card with rounded corners and a soft shadow: the object holds a child "Shadow" and a
// child "Surface"; content goes after them, so it is drawn on top.
engine::GameObject& addCard(const SceneArt& art, engine::GameObject& parent, std::string name,
                            const Place& place);

// Scales a finished subtree laid out in design units by `factor` about its own placement: the
// root's size, every descendant's position and size and every font size. Used instead of a
// rectangle scale so that text shrinks with its rectangles whatever the renderer does with
// scales.
void scaleDesign(engine::GameObject& root, float factor);

}  // namespace game_scene
