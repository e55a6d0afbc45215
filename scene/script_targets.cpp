/*
 * Turns a target's name into a canvas point by finding the object behind it, by scene path for
 * items and through the board's grid for cells, and taking the centre of its rectangle. Unknown
 * names, bad numbers and hidden objects all give none.
 */
#include "scene/script_targets.hpp"

#include <charconv>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "scene/scene_paths.hpp"

namespace game_scene {
namespace {

std::optional<engine::Vec2> centreOf(const engine::GameObject* object) {
    if (object == nullptr || !object->activeInHierarchy() || object->rect() == nullptr) {
        return std::nullopt;
    }
    return object->rect()->worldRect().center();
}

// Skips leading spaces and cuts the number off the front of text, so calls can follow one another:
// "3 12" gives 3 and leaves " 12" for the next.
bool readInt(std::string_view& text, int& out) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc{}) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

}  // namespace

std::optional<engine::Vec2> scriptTarget(engine::Scene& scene, std::string_view target) {
    if (target == "item bomb") {
        return centreOf(scene.find(paths::itemButton(ItemType::Bomb)));
    }
    if (target == "item row") {
        return centreOf(scene.find(paths::itemButton(ItemType::Horizontal)));
    }
    if (!target.starts_with("cell ")) {
        return std::nullopt;
    }
    std::string_view rest = target.substr(5);
    int column = 0;
    int row = 0;
    // The ranges, columns 0 to 10 and rows 0 to 14, are checked before the values become grid
    // indices below.
    if (!readInt(rest, column) || !readInt(rest, row) || column < 0 || column > 10 || row < 0 ||
        row > 14) {
        return std::nullopt;
    }
    const ColoredBallManager* board = ColoredBallManager::Registered();
    const BallGrid* grid = board != nullptr ? board->CurrentBalls() : nullptr;
    const ColoredBall* ball =
        grid != nullptr
            ? (*grid)[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)].get()
            : nullptr;
    return ball != nullptr ? centreOf(ball->gameObject()) : std::nullopt;
}

}  // namespace game_scene
