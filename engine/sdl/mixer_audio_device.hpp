#pragma once

#include <SDL_mixer.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"

namespace engine::sdl {

// The engine's audio device on SDL_mixer. Each source has a main voice (kept: never taken by
// other sounds) and one-shots on top.
//
// The device is opened in the clips' own format (44100 Hz, mono, signed 16-bit), so each sound
// plays straight from its clip's samples (SDL converts only what the sound card needs). It is
// opened when something is to play and closed once it has been silent for `idleSeconds`, so a
// window where nothing sounds has no audio thread waking at all. Its buffers are short while
// sounds other than the music play, so a tap's sound starts within a buffer of it, and long once
// only the music has played for `idleSeconds`, so the audio thread wakes a few times a second.
// The music (looping main voices) is mixed by the device's music hook from a position of its
// own, so a reopen with other buffers goes on where it was; stopping or changing it while the
// buffers are long closes the device, dropping what was buffered, so that still happens at once.
class MixerAudioDevice : public AudioDevice {
  public:
    struct Options {
        int musicFrames = 16384;  // 372 ms at 44100 Hz: under 3 wake-ups a second
        int effectFrames = 2048;  // 46 ms
        double idleSeconds = 2.0;
        // Once open, never closed before the device is destroyed: for a backend that cannot
        // close and open its output again safely while its callbacks may still run (the
        // browser's). Give both buffer sizes the same value with it.
        bool stayOpen = false;
    };
    static constexpr int kChannels = 16;  // sounds at once

    // Starts SDL's audio; nullptr (logged) when there is no audio driver or no device opens.
    static std::unique_ptr<MixerAudioDevice> open(Options options);
    static std::unique_ptr<MixerAudioDevice> open() { return open(Options{}); }

    struct Private {};  // only open() makes one
    MixerAudioDevice(Private, Options options);
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    SourceId createSource() override;
    void releaseSource(SourceId source) override;
    void playOneShot(SourceId source, const AudioClipPtr& clip, float volume) override;
    void play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override;
    void advance(double seconds) override;
    std::optional<double> secondsUntilAdvance() const override;

    bool deviceOpen() const { return open_; }
    // Frames per buffer of the open device (0 while closed).
    int deviceFrames() const { return open_ ? frames_ : 0; }

  private:
    using Clock = std::chrono::steady_clock;
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    // What plays on one of SDL_mixer's channels: the chunk reads the clip's samples, so the clip
    // is kept until the channel has ended. A clip kept in a file plays from a copy read out of
    // it: the mixer never reads a mapping that another program may cut short.
    struct Channel {
        AudioClipPtr clip;
        std::vector<std::int16_t> copy;
        std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
        std::uint64_t serial = 0;
        Clock::time_point ends;
    };
    // Music, mixed by the hook.
    struct Loop {
        std::uint64_t serial = 0;
        AudioClipPtr clip;
        std::size_t position = 0;  // in frames
        std::int32_t gain = 0;     // 32768 is full volume
    };
    // One started sound: on a channel, or a loop (channel -1); serial 0 is none.
    struct Playing {
        int channel = -1;
        std::uint64_t serial = 0;
    };
    struct Source {
        Playing main;
        std::vector<Playing> oneShots;
    };

    static void SDLCALL mixLoops(void* self, Uint8* stream, int length);
    bool openDevice(int frames);
    void closeDevice();
    void releaseChannel(Channel& channel);
    bool anyChannelPlaying() const;
    Playing start(const AudioClipPtr& clip, bool loop, float volume, bool keep);
    bool playing(const Playing& p) const;
    void stopVoice(const Playing& p);
    Source* find(SourceId source);

    Options options_;
    bool open_ = false;
    int frames_ = 0;
    std::optional<Clock::time_point> silentSince_;
    std::optional<Clock::time_point> onlyLoopsSince_;
    std::array<Channel, kChannels> channels_;
    std::mutex loopsLock_;  // the hook reads the loops on the audio thread
    std::vector<Loop> loops_;
    std::array<std::int16_t, 4096> scratch_{};  // the hook's copy of a piece of a loop
    std::unordered_map<SourceId, Source> sources_;
    SourceId next_ = 0;
    std::uint64_t serial_ = 0;
    bool warnedFormat_ = false;
};

}  // namespace engine::sdl
