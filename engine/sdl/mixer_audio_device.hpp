#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"
#include "engine/sdl/audio_output.hpp"

namespace engine::sdl {

// The engine's audio device on SDL audio. Each source has a main voice (kept: never taken by
// other sounds) and one-shots on top, mixed straight from the clips' samples.
//
// Looping voices (the music) play on an output with long buffers, whose thread wakes a few
// times a second (stopping or changing the music closes that output, dropping what it had
// buffered, so the music still stops and changes at once); everything else on one with short
// buffers, so a tap's sound starts within a buffer of it. An output is opened when something is to
// play on it and closed once it has been silent for `idleSeconds`, so a window where nothing sounds
// has no audio thread waking at all. When an output cannot be opened (a sound card taken by the
// other), its voices play on the other. With `separateMusic` off (the browser) one output with
// short buffers plays everything. A driver that opens one output at a time (SDL's silent "dummy"
// one, a sound card without a software mixer) gets one output for everything whose buffers are
// short while sounds other than the music play and long once only the music has played for
// `idleSeconds`.
class MixerAudioDevice : public AudioDevice {
  public:
    struct Options {
        bool separateMusic = true;
        int musicFrames = 16384;  // 372 ms at 44100 Hz: under 3 wake-ups a second
        int effectFrames = 2048;  // 46 ms
        double idleSeconds = 2.0;
    };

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

    enum class Output { Music, Effects };
    bool outputOpen(Output output) const;
    // Frames per buffer of the output that plays one-shots; whether one output plays all.
    int effectOutputFrames() const;
    bool sharedOutput() const { return shared_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Playing {
        int output = -1;
        VoiceMixer::Voice voice;
    };
    struct Source {
        Playing main;
        std::vector<Playing> oneShots;
    };
    struct Out {
        std::unique_ptr<AudioOutput> output;
        std::optional<Clock::time_point> silentSince;
        std::optional<Clock::time_point> onlyLoopsSince;  // of the shared output
    };

    Playing start(const AudioClipPtr& clip, bool loop, float volume, bool keep);
    bool playing(const Playing& p) const;
    void stopVoice(const Playing& p);
    Source* find(SourceId source);

    Options options_;
    bool shared_ = false;
    std::array<Out, 2> outputs_;
    std::unordered_map<SourceId, Source> sources_;
    SourceId next_ = 0;
};

}  // namespace engine::sdl
