#include "engine/sdl/mixer_audio_device.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace engine::sdl {
namespace {

using Output = MixerAudioDevice::Output;

AudioClipPtr clip(const char* name, double seconds) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * AudioClip::kSampleRate));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(6000.0 * std::sin(static_cast<double>(i) * 0.06));
    }
    return std::make_shared<const AudioClip>(name, 1, std::move(pcm));
}

// SDL's "disk" driver (writing to /dev/null) opens any number of outputs, like a desktop's
// sound server; its "dummy" one, the test environment's, one at a time. Both consume buffers in
// real time like a sound card.
class Driver {
  public:
    explicit Driver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            old_ = old;
        }
        setenv("SDL_AUDIODRIVER", name, 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    ~Driver() { setenv("SDL_AUDIODRIVER", old_.c_str(), 1); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

  private:
    std::string old_ = "dummy";
};

std::unique_ptr<MixerAudioDevice> openDevice(double idleSeconds = 2.0, bool separate = true) {
    MixerAudioDevice::Options options;
    options.idleSeconds = idleSeconds;
    options.separateMusic = separate;
    options.musicFrames = 1024;
    options.effectFrames = 512;
    return MixerAudioDevice::open(options);
}

// Calls advance() as frames would until `done` or five seconds have passed.
template <typename Done>
void advanceUntil(MixerAudioDevice& device, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        device.advance(1.0 / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(MixerAudioDevice, MainVoiceLoopsOneShotsPlayOnTopAndStopEndsBoth) {
    Driver disk("disk");
    auto device = openDevice();
    ASSERT_TRUE(device) << "the dummy audio driver should always open";
    const auto music = clip("music", 0.5);
    const auto pop = clip("pop", 0.5);
    const auto source = device->createSource();
    const auto other = device->createSource();
    device->play(source, music, true, 0.8F);
    device->playOneShot(source, pop, 1.0F);
    device->playOneShot(other, pop, 1.0F);
    EXPECT_TRUE(device->isPlaying(source));
    EXPECT_FALSE(device->isPlaying(other)) << "a one-shot is not the main voice";
    EXPECT_FALSE(device->sharedOutput());
    EXPECT_TRUE(device->outputOpen(Output::Music));
    EXPECT_TRUE(device->outputOpen(Output::Effects));

    device->stop(source);
    EXPECT_FALSE(device->isPlaying(source));
    device->play(source, music, false, 1.0F);
    EXPECT_TRUE(device->isPlaying(source));
    device->releaseSource(source);
    EXPECT_FALSE(device->isPlaying(source));
    device->playOneShot(source, pop, 1.0F);  // a released source plays nothing
}

TEST(MixerAudioDevice, AnOutputClosesOnceSilentAndAsksForTheFrameThatClosesIt) {
    Driver disk("disk");
    auto device = openDevice(0.1);
    ASSERT_TRUE(device);
    // Both outputs were opened to try them; unused, they close.
    ASSERT_TRUE(device->secondsUntilAdvance());
    advanceUntil(*device, [&] { return !device->outputOpen(Output::Effects); });
    EXPECT_FALSE(device->outputOpen(Output::Effects));
    EXPECT_FALSE(device->outputOpen(Output::Music));

    const auto source = device->createSource();
    device->play(source, clip("music", 0.2), true, 1.0F);
    device->advance(1.0 / 30);
    EXPECT_TRUE(device->outputOpen(Output::Music));
    EXPECT_EQ(device->secondsUntilAdvance(), std::nullopt) << "music plays on: nothing to close";

    auto pop = clip("pop", 0.05);
    device->playOneShot(source, pop, 1.0F);
    const auto due = device->secondsUntilAdvance();
    ASSERT_TRUE(due);
    EXPECT_GE(*due, 0.05);
    EXPECT_LE(*due, 0.05 + 512.0 / 44100 + 0.01) << "when the pop has been heard";

    // The music switched off, the pop over: both outputs close after the idle time, and the
    // pop's clip is no longer held.
    device->stop(source);
    EXPECT_FALSE(device->outputOpen(Output::Music)) << "closed at once: its buffers are long";
    EXPECT_TRUE(device->outputOpen(Output::Effects));
    advanceUntil(*device, [&] {
        return !device->outputOpen(Output::Music) && !device->outputOpen(Output::Effects);
    });
    EXPECT_FALSE(device->outputOpen(Output::Music));
    EXPECT_FALSE(device->outputOpen(Output::Effects));
    EXPECT_EQ(device->secondsUntilAdvance(), std::nullopt);
    EXPECT_EQ(pop.use_count(), 1);

    // The next sound opens its output again.
    device->playOneShot(source, pop, 1.0F);
    EXPECT_TRUE(device->outputOpen(Output::Effects));
    EXPECT_FALSE(device->outputOpen(Output::Music));
}

TEST(MixerAudioDevice, WithoutASeparateMusicOutputEverythingPlaysOnOneWithShortBuffers) {
    Driver disk("disk");
    auto device = openDevice(0.1, false);
    ASSERT_TRUE(device);
    const auto source = device->createSource();
    device->play(source, clip("music", 0.2), true, 1.0F);
    EXPECT_TRUE(device->isPlaying(source));
    EXPECT_FALSE(device->outputOpen(Output::Music));
    EXPECT_TRUE(device->outputOpen(Output::Effects));
    EXPECT_EQ(device->secondsUntilAdvance(), std::nullopt);
    device->advance(1.0 / 30);
    EXPECT_EQ(device->effectOutputFrames(), 512);
}

TEST(MixerAudioDevice, OneOutputAtATimeHasLongBuffersOnceOnlyTheMusicPlays) {
    auto device = openDevice(0.1);  // the dummy driver
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->sharedOutput());
    const auto music = device->createSource();
    const auto sounds = device->createSource();
    device->play(music, clip("music", 0.2), true, 1.0F);
    device->playOneShot(sounds, clip("pop", 0.05), 1.0F);
    EXPECT_TRUE(device->isPlaying(music));
    EXPECT_EQ(device->effectOutputFrames(), 512);
    ASSERT_TRUE(device->secondsUntilAdvance()) << "a frame to see the pop end";

    advanceUntil(*device, [&] { return device->effectOutputFrames() == 1024; });
    EXPECT_EQ(device->effectOutputFrames(), 1024);
    EXPECT_TRUE(device->isPlaying(music)) << "the music goes on across the change";
    EXPECT_EQ(device->secondsUntilAdvance(), std::nullopt);

    device->playOneShot(sounds, clip("pop", 0.05), 1.0F);
    EXPECT_EQ(device->effectOutputFrames(), 512) << "a sound that is not the music: short again";
    EXPECT_TRUE(device->isPlaying(music));
}

}  // namespace
}  // namespace engine::sdl
