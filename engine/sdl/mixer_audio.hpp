#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <span>

namespace engine::sdl {

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
// A sound ready for the mixer. Freeing it stops any channel still playing it.
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// The SDL2_mixer output: one-shot sounds on free channels, and one channel kept for a looping
// track. Works with any SDL audio driver, the silent "dummy" one included.
class MixerAudio {
  public:
    static constexpr int kChannels = 16;
    static constexpr int kLoopChannel = 0;  // reserved: never taken by one-shot sounds

    // Opens the audio device; nullptr (logged) when there is none.
    static std::unique_ptr<MixerAudio> open();

    struct Private {};  // only open() makes one
    explicit MixerAudio(Private) {}
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Converts interleaved signed 16-bit PCM to the device's format. nullptr (logged) for an
    // empty or malformed buffer (channels must be 1 or 2, sampleRate 8000..192000).
    ChunkPtr makeChunk(std::span<const std::int16_t> samples, int sampleRate, int channels) const;

    // Plays a chunk once on a free channel, on top of whatever plays; when every channel is busy
    // the one that started first makes room. Returns the channel, or -1.
    int playOnce(Mix_Chunk* chunk, float volume);

    // Loops a chunk on the loop channel, replacing what it played.
    void playLoop(Mix_Chunk* chunk, float volume);
    void stopLoop();
    bool loopPlaying() const;
    void setLoopVolume(float volume);

    bool channelPlaying(int channel) const;
    void stopChannel(int channel);
    void stopAll();

    int deviceFrequency() const { return frequency_; }

  private:
    int frequency_ = 0;
    std::uint16_t format_ = 0;
    int deviceChannels_ = 0;
};

}  // namespace engine::sdl
