#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "scene/art.hpp"

namespace engine {
class Scene;
}

namespace game_scene {

struct GameSceneOptions {
    // The program uses Full; headless tests may take Quick (see ArtDetail).
    ArtDetail art = ArtDetail::Full;
    // Output pixels per canvas unit: the art is made for this resolution.
    float pixelsPerUnit = 0.5f;
    // The art to use instead of the process' own (sceneArt); it must outlive the scene and
    // every job it queues (benchmarks make it afresh).
    SceneArt* artInstance = nullptr;
    // The directory where finished sounds are kept between starts (see SceneArt::setSoundCache);
    // none makes them every time.
    std::optional<std::filesystem::path> soundCache = std::nullopt;
    // The menu's pictures go onto the runtime's asset queue ahead of everything else instead
    // of being made here, so the caller can do other work (open its fonts) while the worker
    // makes them; it then waits for them before the first frame (AssetQueue::finishFirst).
    bool queueFirstScreen = false;
};

// Builds the whole game into an empty scene: the main camera with the music player, the root
// canvas with every panel (menu, game, settings, credits, pause, game over, dialog host), the
// managers with their fields set, the ball and effect templates, the pictures and the sounds.
// The layout follows the scene's canvas size (1080 wide, the height from the aspect), so the
// scene is built after the runtime knows its aspect and before Scene::load(). Only the art of
// the menu is made here; the rest, with the sounds and the music, goes onto the runtime's asset
// queue in the order the player is likely to need it. Returns how many jobs of the runtime's
// asset queue the first frame waits for (its mark after the menu's pictures).
std::uint64_t buildGameScene(engine::Scene& scene, const GameSceneOptions& options = {});

}  // namespace game_scene
