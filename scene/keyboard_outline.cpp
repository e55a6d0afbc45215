/*
 * Builds the outline that marks the keyboard's position: a hidden node with two nested frames of
 * four bars each. The node starts at the canvas's lower-left corner with a provisional size of 100
 * by 100, and the bars are anchored to its edges, so they follow when it is resized.
 */
#include <array>

#include "assets/palette.hpp"
#include "engine/game_object.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"

namespace game_scene {
namespace {

// Four bars along the inside of the parent's edges, `thickness` wide, `inset` in from them.
void addFrame(engine::GameObject& parent, const char* name, float inset, float thickness,
              assets::Color color) {
    engine::GameObject& frame = addNode(parent, name, stretched(inset));
    struct Bar {
        const char* name;
        engine::Vec2 anchorMin, anchorMax, pivot, size;
    };
    // A bar is stretched along its edge by its anchors, so its size there is 0; the pivot on that
    // edge makes the thickness grow inwards.
    const std::array<Bar, 4> bars = {{
        {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {thickness, 0}},
        {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {thickness, 0}},
        {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, thickness}},
        {"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, thickness}},
    }};
    for (const Bar& bar : bars) {
        engine::GameObject& edge =
            addNode(frame, bar.name, {bar.anchorMin, bar.anchorMax, bar.pivot, {}, bar.size});
        addImage(edge, nullptr, toEngine(color));
    }
}

}  // namespace

engine::GameObject& buildKeyboardCursor(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject& cursor =
        addNode(canvas, "KeyboardCursor", {{0, 0}, {0, 0}, {0, 0}, {}, {100, 100}});
    const float outer = 9.0f * ctx.scale;
    const float inner = 3.0f * ctx.scale;
    addFrame(cursor, "Glow", 0.0f, outer, assets::palette::kBestScore);
    // Inset by the outer thickness, so the thin frame starts where the glow ends.
    addFrame(cursor, "Edge", outer, inner, assets::palette::kBackgroundBottom);
    cursor.setActive(false);
    return cursor;
}

}  // namespace game_scene
