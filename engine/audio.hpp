#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Where a clip's samples live when they are not in a vector of its own (a mapped file): keeps
// them valid while the clip exists.
class ClipStorage {
  public:
    virtual ~ClipStorage() = default;
    // Lets the system drop the copies of the samples held in memory; they are read again when
    // played next.
    virtual void releasePages() const {}
    // Copies the samples from `first` on into `out` without keeping them in memory, for a long
    // clip played a buffer at a time; false when it has no such way (samples() is read instead).
    virtual bool read(std::size_t first, std::span<std::int16_t> out) const {
        (void)first;
        (void)out;
        return false;
    }
};

// An immutable PCM clip: 44100 Hz, signed 16-bit, mono or stereo interleaved.
class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, int channels, std::vector<std::int16_t> samples);
    // Samples that `storage` keeps.
    AudioClip(std::string name, int channels, std::shared_ptr<const ClipStorage> storage,
              std::span<const std::int16_t> samples);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    // For a clip kept in a file these are mapped pages: another program cutting the file makes
    // reading them crash (SIGBUS). What plays reads samplesAt() instead, which copies them out of
    // the file.
    std::span<const std::int16_t> samples() const { return samples_; }
    // Whether the samples live in a file (see ClipStorage) rather than in memory of their own.
    bool keptInFile() const { return storage_ != nullptr; }
    std::size_t frameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    double lengthSeconds() const {
        return static_cast<double>(frameCount()) / static_cast<double>(kSampleRate);
    }
    // The `scratch.size()` samples from `first` on (within samples()): a view of samples(), or
    // of `scratch` holding a copy read from where the clip is kept, so that playing a clip kept
    // in a file holds only a buffer of it. Safe from the audio thread.
    std::span<const std::int16_t> samplesAt(std::size_t first,
                                            std::span<std::int16_t> scratch) const;
    // Samples kept in a file may leave memory while the clip is not played (see ClipStorage).
    void releasePages() const {
        if (storage_) {
            storage_->releasePages();
        }
    }

  private:
    void check() const;

    std::string name_;
    int channels_;
    std::vector<std::int16_t> own_;
    std::shared_ptr<const ClipStorage> storage_;
    std::span<const std::int16_t> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// The sound output. Each audio source gets an id; a source has one main voice (play, optionally
// looping) and any number of one-shot voices on top of it.
class AudioDevice {
  public:
    using SourceId = std::uint32_t;

    virtual ~AudioDevice() = default;
    virtual SourceId createSource() = 0;
    virtual void releaseSource(SourceId source) = 0;
    virtual void playOneShot(SourceId source, const AudioClipPtr& clip, float volume) = 0;
    virtual void play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) = 0;
    // Stops the main voice and the one-shots of the source.
    virtual void stop(SourceId source) = 0;
    // Whether the main voice is playing.
    virtual bool isPlaying(SourceId source) const = 0;
    // Called once per frame with the frame's length.
    virtual void advance(double seconds) { (void)seconds; }
    // In how many seconds the device wants advance() called again even if nothing else needs a
    // frame (to close an output that fell silent); none when it does not.
    virtual std::optional<double> secondsUntilAdvance() const { return std::nullopt; }
};

// Plays nothing; records every request so tests can read what was asked.
class HeadlessAudioDevice : public AudioDevice {
  public:
    enum class Kind { OneShot, Play, Stop };
    struct Event {
        Kind kind;
        SourceId source;
        std::string clip;  // empty for Stop
        bool loop = false;
        float volume = 1.0f;
        std::int64_t frame = 0;
    };

    SourceId createSource() override;
    void releaseSource(SourceId source) override;
    void playOneShot(SourceId source, const AudioClipPtr& clip, float volume) override;
    void play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override;
    void advance(double seconds) override;

    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

  private:
    struct Voice {
        SourceId source;
        double remaining;  // seconds left of a clip played once
        bool loop;
    };
    std::vector<Voice> main_;
    std::vector<Event> events_;
    SourceId next_ = 0;
};

// A sound output opened only when open() is called: a browser lets a page's sound start only
// after the player touched or pressed something, and making its output costs a long moment at
// the start. Until then it keeps what each source's main voice plays; open() starts the ones
// that loop (the music) from their beginning. One-shots asked for before are dropped: nobody
// could have heard them. Once open, everything goes straight to the device opened.
class DeferredAudioDevice : public AudioDevice {
  public:
    using Opener = std::function<std::unique_ptr<AudioDevice>()>;
    // `open` makes the device (a HeadlessAudioDevice when there is no output, say).
    explicit DeferredAudioDevice(Opener open) : opener_(std::move(open)) {}

    // Opens the output (the first call only) and starts the looping main voices on it.
    void open();
    bool opened() const { return inner_ != nullptr; }

    SourceId createSource() override;
    void releaseSource(SourceId source) override;
    void playOneShot(SourceId source, const AudioClipPtr& clip, float volume) override;
    void play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override;
    void advance(double seconds) override;
    std::optional<double> secondsUntilAdvance() const override;

  private:
    struct Source {
        SourceId inner = 0;  // the opened device's source
        // The main voice while closed: its clip, and the seconds left of one played once.
        AudioClipPtr clip;
        bool loop = false;
        float volume = 1.0f;
        double remaining = 0.0;
    };

    Opener opener_;
    std::unique_ptr<AudioDevice> inner_;
    std::unordered_map<SourceId, Source> sources_;
    SourceId next_ = 0;
};

}  // namespace engine
