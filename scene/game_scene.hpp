#pragma once

namespace engine {
class Scene;
}

namespace game_scene {

// Builds the whole game into an empty scene: the main camera with the music player, the root
// canvas with every panel (menu, game, settings, credits, pause, game over, dialog host), the
// managers with their fields set, the ball and effect templates, the pictures and the sounds.
// The layout follows the scene's canvas size (1080 wide, the height from the aspect), so the
// scene is built after the runtime knows its aspect and before Scene::load().
void buildGameScene(engine::Scene& scene);

}  // namespace game_scene
