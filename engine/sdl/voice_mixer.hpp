#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio.hpp"

namespace engine::sdl {

// Mixes up to kVoices clips into interleaved stereo 16-bit samples at the clips' own rate
// (44100 Hz), the format the sound output is opened in, so nothing is converted or copied on
// the way: each voice reads its clip's samples where they are. A voice plays one clip once or
// in a loop; a kept voice (a source's main voice, music) is never taken away, while the oldest
// one-shot makes room when every voice is busy.
//
// Not thread-safe: the output calls mix() on its audio thread with its lock held, and every
// other call is made with that lock held too. mix() never frees anything; the clips of voices
// that ended are let go in releaseEnded(), on the caller's thread.
class VoiceMixer {
  public:
    static constexpr int kVoices = 16;

    // Names one started sound; stays valid (and answers "not playing") after its slot has been
    // reused for another sound.
    struct Voice {
        int slot = -1;
        std::uint64_t serial = 0;
        bool valid() const { return slot >= 0; }
    };

    // Starts `clip`, looping for ever when `loop` is set. Returns an invalid voice for an empty
    // clip or when every voice is kept.
    Voice start(AudioClipPtr clip, bool loop, float volume, bool keep);
    bool playing(Voice voice) const;
    void stop(Voice voice);
    void stopAll();
    // Whether any voice plays; whether any of them loops.
    bool anyPlaying() const;
    bool anyLooping() const;
    // Seconds until the last voice that plays once has ended (0 when none plays).
    double secondsLeft() const;
    void releaseEnded();

    // Makes room for buffers of `frames`, before the output starts, so mix() does not allocate.
    void prepare(int frames);
    // Writes `frames` stereo frames (2 * frames samples) of every playing voice, summed and
    // limited to the 16-bit range, and moves the voices on.
    void mix(std::int16_t* out, int frames);

  private:
    struct Slot {
        AudioClipPtr clip;
        const std::int16_t* samples = nullptr;
        std::size_t frames = 0;
        std::size_t position = 0;  // in frames
        int channels = 1;
        std::int32_t gain = 0;     // 32768 is full volume
        std::uint64_t serial = 0;  // 0: never used
        bool loop = false;
        bool keep = false;
        bool active = false;
    };
    int freeSlot() const;
    bool owns(Voice voice) const;
    void add(Slot& slot, std::int32_t* sum, int frames);

    std::array<Slot, kVoices> slots_{};
    std::vector<std::int32_t> sum_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace engine::sdl
