#pragma once

#include "engine/component.hpp"
#include "scene/art.hpp"

namespace game_scene {

// Has the music tracks made on the runtime's asset queue in its start step and hands each one to
// the music player on its object as it is ready. Making them is the slowest part of starting
// the game, so no frame waits for it: the menu asks for music at the end of its ten-frame fade,
// and a track asked for before it is there starts the moment it is.
class MusicTrackLoader : public engine::Component {
  public:
    // `art` lives to the end of the process (see sceneArt).
    explicit MusicTrackLoader(const SceneArt& art) : art_(&art) {}

  protected:
    void start() override;

  private:
    const SceneArt* art_;
};

}  // namespace game_scene
