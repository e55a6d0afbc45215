#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/texts.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class LayoutRect;
class Scene;
}  // namespace engine

// Keeps the text label of its object in the language in use: the label shows the text of `key`
// (with `number` in place of its "%d"), set again by relabel() when the language changes. On a
// button's caption it also moves the button's icon, which sits just before the caption.
class LocalizedText : public engine::Component {
  public:
    TextKey key = TextKey::GameTitle;
    std::optional<std::int64_t> number;
    // Optional: the icon before the caption, placed by the caption's width.
    engine::Handle<engine::LayoutRect> icon;

    // The label's text for the language in use.
    std::string text() const;
    // Sets the label's text (and moves the icon) for the language in use.
    void apply();
};

// About how wide `caption` is drawn at `textSize` canvas units: for placing an icon before it.
float captionWidth(std::string_view caption, float textSize);
// Where the icon before a centred caption goes: its centre's offset from the caption's centre.
float captionIconX(std::string_view caption, float textSize);

// Shows the scene in the language in use: every localized label, and the texts the game makes
// up while it runs (the menu's best scores, the online rankings' status), set again.
void relabel(engine::Scene& scene);
