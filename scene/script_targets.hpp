#pragma once

#include <optional>
#include <string_view>

#include "engine/math.hpp"

namespace engine {
class Scene;
}

namespace game_scene {

// Where an input script's named target is on the canvas now: "cell COLUMN ROW" is the ball the
// board holds in that cell (as drawn, shaken or not), "item bomb" and "item row" the item
// buttons. None when the target is not shown (an empty cell, no game on screen).
std::optional<engine::Vec2> scriptTarget(engine::Scene& scene, std::string_view target);

}  // namespace game_scene
