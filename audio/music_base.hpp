#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"

namespace engine {
class AudioSource;
}

// The background music: one looping track at a time (track 0 the game, track 1 the menu),
// started one frame after it is asked for and only while the music switch is on. The last track
// asked for is stored under "LastPlayBgm", so it survives restarts. The first music player
// publishes itself in Instance in its creation step; a later one destroys its own object.
class MusicBase : public engine::Component {
  public:
    static engine::Handle<MusicBase> Instance;

    // Set in the scene.
    engine::Handle<engine::AudioSource> audio_source_;
    std::vector<engine::AudioClipPtr> music;

    // Remembers `index` (stored and saved at once) and, with music on, starts that track.
    void PlayBgm(std::int32_t index);
    // Starts the remembered track again (0 when none is stored).
    void RestartBgm();
    void BgmStop();

    // A track made after the start: a play request that found it missing starts it now.
    void setTrack(std::int32_t index, engine::AudioClipPtr clip);

    static engine::Task PlayAudioTask(engine::Handle<MusicBase> player, std::int32_t index);

  protected:
    void awake() override;

  private:
    // The track a play request asked for before it was made; -1 for none.
    std::int32_t waiting_ = -1;
};
