#pragma once

#include "scene/art.hpp"

namespace engine {
class Scene;
}

namespace game_scene {

// Puts the managers into the laid-out scene, sets their fields to the scene's objects, pictures
// and sounds, and connects the buttons to the operations they call.
void wireGame(engine::Scene& scene, SceneArt& art);
// Has the sound effects made on the runtime's asset queue and hands them to the audio manager.
void loadSounds(engine::Scene& scene, const SceneArt& art);

}  // namespace game_scene
