#include "scene/wiring.hpp"

#include "engine/scene.hpp"

namespace game_scene {

void wireGame(engine::Scene& scene, const SceneArt& art) {
    (void)scene;
    (void)art;
}

}  // namespace game_scene
