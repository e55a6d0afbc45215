#pragma once

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"
#include "scene/art.hpp"

namespace game_scene {

// Hands the music tracks to the music player on its object one frame after its start step.
// Making the tracks is the slowest part of starting the game, and the menu asks for music only
// at the end of its ten-frame fade, so the first frame reaches the screen without waiting for
// them, and the still menu hides the one long frame that makes them.
class MusicTrackLoader : public engine::Component {
  public:
    // `art` lives to the end of the process (see sceneArt).
    explicit MusicTrackLoader(const SceneArt& art) : art_(&art) {}

  protected:
    void start() override;

  private:
    static engine::Task load(engine::Handle<MusicTrackLoader> self);

    const SceneArt* art_;
};

}  // namespace game_scene
