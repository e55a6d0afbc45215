#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"
#include "engine/sdl/mixer_audio.hpp"

namespace engine::sdl {

// The engine's audio device on SDL2_mixer. Each source has a main voice (kept: never taken by
// other sounds) and one-shots on top; clips are converted to the device format once and kept
// while anything still holds the clip.
class MixerAudioDevice : public AudioDevice {
  public:
    explicit MixerAudioDevice(std::unique_ptr<MixerAudio> mixer);
    ~MixerAudioDevice() override;

    SourceId createSource() override;
    void releaseSource(SourceId source) override;
    void playOneShot(SourceId source, const AudioClipPtr& clip, float volume) override;
    void play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override;
    void advance(double seconds) override;

    std::size_t cachedClipCount() const { return chunks_.size(); }

  private:
    struct Source {
        MixerAudio::Voice main;
        std::vector<MixerAudio::Voice> oneShots;
    };
    struct Converted {
        AudioClipPtr clip;  // keeps the key's address from being reused while cached
        ChunkPtr chunk;
    };
    Mix_Chunk* chunkFor(const AudioClipPtr& clip);
    Source* find(SourceId source);

    std::unique_ptr<MixerAudio> mixer_;
    std::unordered_map<SourceId, Source> sources_;
    std::unordered_map<const AudioClip*, Converted> chunks_;
    SourceId next_ = 0;
};

}  // namespace engine::sdl
