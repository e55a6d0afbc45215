#pragma once

#include <SDL_mixer.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace engine::sdl {

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
// A sound ready for the mixer. Freeing it stops any channel still playing it.
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// The SDL2_mixer output as a set of channels ("voices"). A voice plays one sound once or in a
// loop; a kept voice (a source's main voice, music) is never taken away, while the oldest
// one-shot makes room when every channel is busy. Works with any SDL audio driver, the silent
// "dummy" one included.
class MixerAudio {
  public:
    static constexpr int kChannels = 16;

    // Names one started sound; stays valid (and answers "not playing") after its channel has
    // been reused for another sound.
    struct Voice {
        int channel = -1;
        std::uint64_t serial = 0;
        bool valid() const { return channel >= 0; }
    };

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

    // Starts a sound, looping for ever when `loop` is set. Returns an invalid voice when every
    // channel holds a kept voice (or the chunk is null).
    Voice start(Mix_Chunk* chunk, bool loop, float volume, bool keep);
    bool playing(Voice voice) const;
    void stop(Voice voice);
    void stopAll();
    // Whether any channel is playing this chunk.
    bool chunkPlaying(const Mix_Chunk* chunk) const;

    int deviceFrequency() const { return frequency_; }

  private:
    struct Slot {
        std::uint64_t serial = 0;  // 0: never used
        bool keep = false;
    };
    int freeChannel() const;
    bool owns(Voice voice) const;

    int frequency_ = 0;
    std::uint16_t format_ = 0;
    int deviceChannels_ = 0;
    std::uint64_t nextSerial_ = 1;
    std::array<Slot, kChannels> slots_{};
};

}  // namespace engine::sdl
