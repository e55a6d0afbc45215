#pragma once

#include "engine/audio.hpp"
#include "engine/component.hpp"

namespace engine {

// Plays clips through the runtime's audio device. play() plays `clip` on the source's main voice
// (looping when loop is set); playOneShot plays a clip once on top of whatever the source plays.
// Everything the source plays stops when it is disabled, its object switched off or destroyed.
class AudioSource : public Component {
  public:
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    float volume() const { return volume_; }
    void setVolume(float volume) { volume_ = volume; }

    void play();
    void stop();
    bool isPlaying() const;
    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

  protected:
    void onDisable() override;

  private:
    AudioDevice* device() const;
    bool ensureSource();

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    AudioDevice* device_ = nullptr;
    AudioDevice::SourceId source_ = 0;
    bool hasSource_ = false;
    bool mayBePlaying_ = false;
};

}  // namespace engine
