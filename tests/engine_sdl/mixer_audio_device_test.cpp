#include "engine/sdl/mixer_audio_device.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "engine/clip_cache.hpp"

namespace engine::sdl {
namespace {

// A sine of peak 6000, low enough that five clips at full volume still sum below the 16-bit limit
// of 32767. The index counts interleaved samples, so the two sides of a stereo clip hold
// neighbouring points of the same wave.
AudioClipPtr clip(const char* name, double seconds, int channels = 1) {
    // The duration is cut to whole frames before it is multiplied by the channels, so a stereo
    // buffer cannot end in half a frame.
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * AudioClip::kSampleRate) *
                                  static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(6000.0 * std::sin(static_cast<double>(i) * 0.06));
    }
    return std::make_shared<const AudioClip>(name, channels, std::move(pcm));
}

// One flat value makes a clip recognisable in recorded output: 1000 played at volume 0.5 must
// appear as 500, whatever the position in the clip.
AudioClipPtr constant(const char* name, double seconds, std::int16_t value) {
    return std::make_shared<const AudioClip>(
        name, 1,
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * AudioClip::kSampleRate),
                                  value));
}

// SDL's silent "dummy" driver, or its "disk" one writing what is played to `file`; both take
// buffers in real time like a sound card.
class Driver {
  public:
    explicit Driver(const char* name, const std::string& file = "/dev/null") {
        // The old value is copied into a string here, since the setenv() below may invalidate the
        // pointer that getenv() returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            old_ = old;
        }
        setenv("SDL_AUDIODRIVER", name, 1);
        // Set for the dummy driver too, which has no use for it.
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    // Puts back the earlier driver name, so that one test's choice does not carry over to the
    // next.
    ~Driver() { setenv("SDL_AUDIODRIVER", old_.c_str(), 1); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

  private:
    // Stands when the variable was unset before, so later tests still get a silent driver.
    std::string old_ = "dummy";
};

// The two buffer lengths differ so that deviceFrames() tells the modes apart: 512 while effects
// may play, 1024 once the music is alone. Tests that wait for the device to close or switch pass a
// short idle time instead of the default two seconds.
std::unique_ptr<MixerAudioDevice> openDevice(double idleSeconds = 2.0) {
    MixerAudioDevice::Options options;
    options.idleSeconds = idleSeconds;
    options.musicFrames = 1024;
    options.effectFrames = 512;
    return MixerAudioDevice::open(options);
}

// Calls advance() as frames would until `done`, or for a minute (which stands for "never": the
// device's idle times are a fraction of a second).
template <typename Done>
void advanceUntil(MixerAudioDevice& device, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        device.advance(1.0 / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Waits until the disk driver has written `samples` samples to `file`: the driver takes buffers
// as fast as the audio thread runs, which a busy machine slows down, so the tests wait for what
// was written, not for a time. A minute stands for "never".
bool waitForSamples(const std::filesystem::path& file, std::size_t samples) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error && size >= samples * sizeof(std::int16_t)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::uintmax_t samplesIn(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size / sizeof(std::int16_t);
}

TEST(MixerAudioDevice, MainVoiceLoopsOneShotsPlayOnTopAndStopEndsBoth) {
    Driver dummy("dummy");
    auto device = openDevice();
    ASSERT_TRUE(device) << "the dummy audio driver should always open";
    const auto music = clip("music", 0.5);
    const auto pop = clip("pop", 0.5);
    const auto source = device->createSource();
    const auto other = device->createSource();
    device->play(source, music, true, 0.8F);
    device->playOneShot(source, pop, 1.0F);
    // A second source with nothing but a one-shot shows that isPlaying() answers for the main
    // voice alone.
    device->playOneShot(other, pop, 1.0F);
    EXPECT_TRUE(device->isPlaying(source));
    EXPECT_FALSE(device->isPlaying(other)) << "a one-shot is not the main voice";

    device->stop(source);
    EXPECT_FALSE(device->isPlaying(source));
    // Stopping leaves the source usable, whereas releasing it below ends its voice for good.
    device->play(source, music, false, 1.0F);
    EXPECT_TRUE(device->isPlaying(source));
    device->releaseSource(source);
    EXPECT_FALSE(device->isPlaying(source));
    device->playOneShot(source, pop, 1.0F);  // a released source plays nothing
}

// Whether a clip can play depends on looping as well as on its format: the same stereo layout is
// accepted as a loop and refused when played once.
TEST(MixerAudioDevice, WhatAMainVoicePlays) {
    struct Case {
        const char* what;
        AudioClipPtr clip;
        bool loop;
        bool plays;
    };
    const Case cases[] = {
        {"a mono clip once", clip("mono", 0.5), false, true},
        {"a mono clip looping", clip("mono", 0.5), true, true},
        {"a stereo clip looping (the music mixes it down)", clip("stereo", 0.5, 2), true, true},
        {"a stereo clip once (chunks are in the device's format)", clip("stereo", 0.5, 2), false,
         false},
        {"an empty clip",
         std::make_shared<const AudioClip>("empty", 1, std::vector<std::int16_t>{}), true, false},
        {"no clip", nullptr, false, false},
    };
    Driver dummy("dummy");
    auto device = openDevice();
    ASSERT_TRUE(device);
    for (const Case& c : cases) {
        // A new source for each case, released at the end, keeps a voice from one row from
        // answering for the next.
        const auto source = device->createSource();
        device->play(source, c.clip, c.loop, 1.0F);
        // Asked right after play(), long before a half-second clip could have ended by itself.
        EXPECT_EQ(device->isPlaying(source), c.plays) << c.what;
        device->releaseSource(source);
    }
}

// What the disk driver wrote is the mix itself: the device is opened in the clips' format, so
// the samples arrive unconverted, the music's at its volume and a one-shot added on top.
TEST(MixerAudioDevice, PlaysTheClipsSamplesAsTheyAreAtTheirVolumes) {
    const auto file = std::filesystem::path(testing::TempDir()) /
                      ("mixer_audio_device_" + std::to_string(getpid()) + ".raw");
    {
        Driver disk("disk", file.string());
        auto device = openDevice();
        ASSERT_TRUE(device);
        const auto music = device->createSource();
        const auto sounds = device->createSource();
        device->play(music, constant("music", 0.25, 1000), true, 0.5F);
        // A few buffers of the music alone, then the pop on top and a few buffers past its end.
        ASSERT_TRUE(waitForSamples(file, 4 * 512));
        device->playOneShot(sounds, constant("pop", 0.1, 2000), 1.0F);
        ASSERT_TRUE(waitForSamples(file, samplesIn(file) + 4410 + 4 * 512));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples(44100);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    samples.resize(static_cast<std::size_t>(in.gcount()) / sizeof(std::int16_t));
    const std::set<std::int16_t> heard(samples.begin(), samples.end());
    EXPECT_TRUE(heard.contains(500)) << "the music at half volume";
    EXPECT_TRUE(heard.contains(2500)) << "the one-shot on top of it";
    for (const std::int16_t s : heard) {
        EXPECT_TRUE(s == 0 || s == 500 || s == 2000 || s == 2500) << s;
    }
    std::filesystem::remove(file);
}

// Reads up to five seconds and deletes the file. A file that cannot be opened gives an empty
// vector, which the caller has to check before using front() or back(). A longer recording would
// be cut, and back() would then no longer be the last sample written.
std::vector<std::int16_t> readSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples(5 * AudioClip::kSampleRate);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    samples.resize(static_cast<std::size_t>(in.gcount()) / sizeof(std::int16_t));
    std::filesystem::remove(file);
    return samples;
}

// The disk driver writes each opening of the device to the file named when it opens: the music
// (a ramp, each sample its own frame number) goes on in the second where it stopped in the first,
// having skipped at most the short buffer that was mixed but not played.
TEST(MixerAudioDevice, TheMusicGoesOnWhereItWasWhenTheDeviceReopensWithLongBuffers) {
    const auto dir = std::filesystem::path(testing::TempDir());
    // Named for this process: other runs of the tests share the temporary directory.
    const auto shortFile = dir / ("mixer_audio_short_" + std::to_string(getpid()) + ".raw");
    const auto longFile = dir / ("mixer_audio_long_" + std::to_string(getpid()) + ".raw");
    constexpr int kPeriod = 20000;
    std::vector<std::int16_t> ramp(kPeriod);
    for (int i = 0; i < kPeriod; ++i) {
        ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    }
    {
        Driver disk("disk", shortFile.string());
        auto device = openDevice(0.1);
        ASSERT_TRUE(device);
        const auto music = device->createSource();
        const auto sounds = device->createSource();
        device->play(music, std::make_shared<const AudioClip>("ramp", 1, std::move(ramp)), true,
                     1.0F);
        device->playOneShot(sounds, constant("silent pop", 0.05, 0), 1.0F);
        ASSERT_EQ(device->deviceFrames(), 512);
        setenv("SDL_DISKAUDIOFILE", longFile.string().c_str(), 1);
        advanceUntil(*device, [&] { return device->deviceFrames() == 1024; });
        ASSERT_EQ(device->deviceFrames(), 1024);
        ASSERT_TRUE(waitForSamples(longFile, 4 * 1024));
    }
    const auto before = readSamples(shortFile);
    const auto after = readSamples(longFile);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    const int skipped = (after.front() - before.back() - 1 + kPeriod) % kPeriod;
    EXPECT_LE(skipped, 512) << "from " << before.back() << " to " << after.front();
    for (std::size_t i = 1; i < after.size(); ++i) {
        ASSERT_EQ(after[i], (after[i - 1] + 1) % kPeriod) << "at " << i;
    }
}

// The music read back from the sound cache is copied out of its file a piece at a time: what
// is heard is every sample in order, across the pieces, the clip's end and the buffers, as from
// a clip in memory. A ramp shorter than a buffer (so each buffer wraps) and a stereo one, mixed
// down to the mean of its two sides.
TEST(MixerAudioDevice, MusicKeptInTheSoundCachePlaysEverySampleInOrderAndLoops) {
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("mixer_audio_cache_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const ClipCache cache(dir, 1);
    constexpr int kFirst = 100;
    struct Case {
        const char* what;
        int period;  // frames
        int channels;
        bool fromCache;
    };
    const Case cases[] = {
        {"mono, in memory", 700, 1, false},
        {"mono, from the cache", 700, 1, true},
        {"mono, from the cache, longer than the hook's pieces", 9001, 1, true},
        {"stereo, from the cache", 3001, 2, true},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> ramp;
        for (int i = 0; i < c.period; ++i) {
            if (c.channels == 1) {
                ramp.push_back(static_cast<std::int16_t>(kFirst + i));
            } else {
                ramp.push_back(static_cast<std::int16_t>(kFirst + i - 2));
                ramp.push_back(static_cast<std::int16_t>(kFirst + i + 2));
            }
        }
        AudioClipPtr music = std::make_shared<const AudioClip>("ramp", c.channels, std::move(ramp));
        if (c.fromCache) {
            ASSERT_TRUE(cache.store(*music)) << c.what;
            music = cache.load("ramp");
            ASSERT_NE(music, nullptr) << c.what;
        }
        const auto file = dir / "out.raw";
        {
            Driver disk("disk", file.string());
            auto device = openDevice();
            ASSERT_TRUE(device) << c.what;
            const auto source = device->createSource();
            device->play(source, music, true, 1.0F);
            // Three loops after the silence of the buffers before the music started.
            ASSERT_TRUE(waitForSamples(file, 3 * static_cast<std::size_t>(c.period) + 8 * 512))
                << c.what;
        }
        const auto heard = readSamples(file);
        const auto start = std::find_if(heard.begin(), heard.end(), [](auto s) { return s != 0; });
        ASSERT_GT(heard.end() - start, 2 * c.period) << c.what << ": a few loops were heard";
        EXPECT_EQ(*start, kFirst) << c.what << ": from the start";
        for (auto it = start; it != heard.end(); ++it) {
            const int expected = kFirst + static_cast<int>(it - start) % c.period;
            ASSERT_EQ(*it, expected) << c.what << " at " << (it - start);
        }
    }
    std::filesystem::remove_all(dir);
}

// A sound of the cache is played from its file; cut short by another program while the game
// runs, it plays as silence where it was cut instead of crashing the game on the audio thread.
TEST(MixerAudioDevice, AOneShotKeptInTheSoundCacheAndCutShortPlaysSilenceWhereItWasCut) {
    const auto dir =
        std::filesystem::path(testing::TempDir()) / ("mixer_audio_cut_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const ClipCache cache(dir, 1);
    // Several pages long: a mapped page wholly past the cut is what could not be read.
    ASSERT_TRUE(cache.store(*constant("pop", 0.3, 1234)));
    const AudioClipPtr pop = cache.load("pop");
    ASSERT_NE(pop, nullptr);
    const auto file = dir / "out.raw";
    {
        Driver disk("disk", file.string());
        auto device = openDevice();
        ASSERT_TRUE(device);
        const auto sounds = device->createSource();
        device->playOneShot(sounds, pop, 1.0F);
        ASSERT_TRUE(waitForSamples(file, 13230 + 8 * 512));
        std::filesystem::resize_file(cache.fileFor("pop"), 100);
        const std::uintmax_t before = samplesIn(file);
        device->playOneShot(sounds, pop, 1.0F);
        ASSERT_TRUE(waitForSamples(file, before + 13230 + 8 * 512));
        EXPECT_FALSE(device->isPlaying(sounds));
    }
    const auto heard = readSamples(file);
    const std::set<std::int16_t> values(heard.begin(), heard.end());
    EXPECT_TRUE(values.contains(1234)) << "played whole before the cut";
    EXPECT_GT(std::count(heard.begin(), heard.end(), 1234), 13230) << "the few samples left";
    EXPECT_LT(std::count(heard.begin(), heard.end(), 1234), 13230 + 100);
    for (const std::int16_t s : values) {
        EXPECT_TRUE(s == 0 || s == 1234) << s;
    }
    std::filesystem::remove_all(dir);
}

TEST(MixerAudioDevice, ClosesOnceSilentAsksForTheFrameThatClosesItAndReopensForTheNextSound) {
    Driver dummy("dummy");
    auto device = openDevice(0.1);
    ASSERT_TRUE(device);
    // Opened to try it; unused, it closes.
    ASSERT_TRUE(device->secondsUntilAdvance());
    advanceUntil(*device, [&] { return !device->deviceOpen(); });
    EXPECT_FALSE(device->deviceOpen());
    EXPECT_EQ(device->secondsUntilAdvance(), std::nullopt);

    const auto source = device->createSource();
    auto pop = clip("pop", 0.05);
    const auto played = std::chrono::steady_clock::now();
    device->playOneShot(source, pop, 1.0F);
    EXPECT_TRUE(device->deviceOpen());
    EXPECT_EQ(device->deviceFrames(), 512);
    const auto due = device->secondsUntilAdvance();
    // Counted from the pop's start: what this thread took since then (a busy machine may hold
    // it up) comes off.
    const double since =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - played).count();
    ASSERT_TRUE(due);
    EXPECT_GE(*due, 0.05 - since);
    EXPECT_LE(*due, 0.05 + 512.0 / 44100 + 0.01) << "when the pop has been heard";

    // The pop over, the device closes after the idle time and no longer holds the pop's clip.
    advanceUntil(*device, [&] { return !device->deviceOpen(); });
    EXPECT_FALSE(device->deviceOpen());
    EXPECT_EQ(pop.use_count(), 1);

    // The next sound opens it again.
    device->playOneShot(source, pop, 1.0F);
    EXPECT_TRUE(device->deviceOpen());
}

TEST(MixerAudioDevice, LongBuffersOnceOnlyTheMusicPlaysShortAgainForTheNextSound) {
    Driver dummy("dummy");
    auto device = openDevice(0.1);
    ASSERT_TRUE(device);
    const auto music = device->createSource();
    const auto sounds = device->createSource();
    device->play(music, clip("music", 0.2), true, 1.0F);
    device->playOneShot(sounds, clip("pop", 0.05), 1.0F);
    EXPECT_TRUE(device->isPlaying(music));
    // The one-shot decides the length even though music plays beside it.
    EXPECT_EQ(device->deviceFrames(), 512);
    ASSERT_TRUE(device->secondsUntilAdvance()) << "a frame to see the pop end";

    advanceUntil(*device, [&] { return device->deviceFrames() == 1024; });
    EXPECT_EQ(device->deviceFrames(), 1024);
    EXPECT_TRUE(device->isPlaying(music)) << "the music goes on across the reopen";
    // Music by itself needs no frames from the game, which can then rest while the loop goes on.
    EXPECT_EQ(device->secondsUntilAdvance(), std::nullopt) << "the music alone: nothing to do";

    device->playOneShot(sounds, clip("pop", 0.05), 1.0F);
    // The switch back happens inside playOneShot(), with no advance() between, so the sound does
    // not wait behind long buffers.
    EXPECT_EQ(device->deviceFrames(), 512) << "a sound that is not the music: short again";
    EXPECT_TRUE(device->isPlaying(music));

    // With long buffers, music switched off closes the device at once (what it buffered is
    // dropped) and a new track opens it again with long buffers.
    advanceUntil(*device, [&] { return device->deviceFrames() == 1024; });
    ASSERT_EQ(device->deviceFrames(), 1024);
    // Replacing the track is still music alone, so the long buffers stay.
    device->play(music, clip("other music", 0.2), true, 1.0F);
    EXPECT_TRUE(device->isPlaying(music));
    EXPECT_EQ(device->deviceFrames(), 1024);
    device->stop(music);
    EXPECT_FALSE(device->isPlaying(music));
    // Closed by stop() itself: no idle time passes and no advance() is called.
    EXPECT_FALSE(device->deviceOpen());
}

// A device that stays open keeps one output from its first open to its end: through silence,
// music stopped and changed, and sounds on top, with the same buffers all the while.
TEST(MixerAudioDevice, OneThatStaysOpenNeverClosesOrChangesItsBuffers) {
    Driver dummy("dummy");
    MixerAudioDevice::Options options;
    options.idleSeconds = 0.05;
    options.musicFrames = 512;
    options.effectFrames = 512;
    options.stayOpen = true;
    auto device = MixerAudioDevice::open(options);
    ASSERT_TRUE(device);
    const auto music = device->createSource();
    const auto sounds = device->createSource();
    const auto stillOpen = [&](const char* when) {
        EXPECT_TRUE(device->deviceOpen()) << when;
        EXPECT_EQ(device->deviceFrames(), 512) << when;
    };
    const auto wait = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        advanceUntil(*device, [&] { return std::chrono::steady_clock::now() >= until; });
    };
    wait();
    stillOpen("silent from the start");
    EXPECT_EQ(device->secondsUntilAdvance(), std::nullopt) << "nothing to close: no wake-up";

    device->play(music, clip("music", 0.2), true, 1.0F);
    wait();
    stillOpen("the music alone");
    device->play(music, clip("other music", 0.2), true, 1.0F);
    stillOpen("the music changed");
    EXPECT_TRUE(device->isPlaying(music));
    device->stop(music);
    stillOpen("the music stopped");

    auto pop = clip("pop", 0.05);
    device->playOneShot(sounds, pop, 1.0F);
    wait();
    stillOpen("after a sound, silent again");
    EXPECT_EQ(pop.use_count(), 1) << "an ended sound's clip is still let go";
}

TEST(MixerAudioDevice, TheOldestOneShotGivesWayToANewSoundButAKeptVoiceNever) {
    Driver dummy("dummy");
    auto device = openDevice();
    ASSERT_TRUE(device);
    const auto sounds = device->createSource();
    // Three seconds, so that no channel becomes free by itself while the test runs.
    const auto long_sound = clip("long", 3.0);
    std::vector<AudioDevice::SourceId> kept;
    // Leaves exactly one channel free; each main voice played once occupies its own.
    for (int i = 0; i < MixerAudioDevice::kChannels - 1; ++i) {
        kept.push_back(device->createSource());
        device->play(kept.back(), long_sound, false, 1.0F);
    }
    device->playOneShot(sounds, long_sound, 1.0F);  // the last free channel
    const auto late = device->createSource();
    device->play(late, long_sound, false, 1.0F);
    EXPECT_TRUE(device->isPlaying(late)) << "took the one-shot's channel";
    // With kept voices on every channel these calls must be dropped, which the checks below show
    // by finding the earlier voices still playing.
    for (int i = 0; i < 5; ++i) {
        device->playOneShot(sounds, long_sound, 1.0F);  // no one-shot left to give way
    }
    for (const auto source : kept) {
        EXPECT_TRUE(device->isPlaying(source));
    }
    EXPECT_TRUE(device->isPlaying(late));
}

}  // namespace
}  // namespace engine::sdl
