#pragma once

namespace game_scene {

// Fills in the links through which lower layers call higher ones (the board ending the game,
// taking balls from the pools, and so on) with the managers of this game. Each link looks its
// manager up when it is called, so one linking serves every scene of the process; calling it
// again changes nothing.
void linkLayers();

}  // namespace game_scene
