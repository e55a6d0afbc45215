#pragma once

#include <functional>

#include "common/game_enums.hpp"

namespace engine {
class TaskSignal;
}

// What the services ask of the screens above them, which they do not include: which screen is
// on top and a signal of its changes (the leaderboard refreshes only during a game). The scene
// fills these in before anything plays (scene/layer_links.cpp); an empty one throws
// std::bad_function_call, so a missing link shows at once.
struct ServicesLinks {
    std::function<EnumScreen()> screenHead;
    std::function<engine::TaskSignal&()> screensChanged;
};

// The services' links, one set for the process.
ServicesLinks& servicesLinks();
