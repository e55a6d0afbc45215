#include "engine/sdl/mixer_audio_device.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::sdl {
namespace {

AudioClipPtr clip(const char* name, double seconds) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * AudioClip::kSampleRate));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(6000.0 * std::sin(static_cast<double>(i) * 0.06));
    }
    return std::make_shared<const AudioClip>(name, 1, std::move(pcm));
}

class MixerAudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto mixer = MixerAudio::open();
        ASSERT_TRUE(mixer);
        device_ = std::make_unique<MixerAudioDevice>(std::move(mixer));
    }
    std::unique_ptr<MixerAudioDevice> device_;
};

TEST_F(MixerAudioDeviceTest, MainVoiceLoopsOneShotsPlayOnTopAndStopEndsBoth) {
    const auto music = clip("music", 0.5);
    const auto pop = clip("pop", 0.5);
    const auto source = device_->createSource();
    const auto other = device_->createSource();
    device_->play(source, music, true, 0.8F);
    device_->playOneShot(source, pop, 1.0F);
    device_->playOneShot(other, pop, 1.0F);
    EXPECT_TRUE(device_->isPlaying(source));
    EXPECT_FALSE(device_->isPlaying(other)) << "a one-shot is not the main voice";
    EXPECT_EQ(device_->cachedClipCount(), 2U) << "each clip is converted once";

    device_->stop(source);
    EXPECT_FALSE(device_->isPlaying(source));
    device_->play(source, music, false, 1.0F);
    EXPECT_TRUE(device_->isPlaying(source));
    device_->releaseSource(source);
    EXPECT_FALSE(device_->isPlaying(source));
    device_->playOneShot(source, pop, 1.0F);  // a released source plays nothing
}

TEST_F(MixerAudioDeviceTest, ConvertedClipsAreReleasedWhenNothingHoldsOrPlaysThem) {
    const auto source = device_->createSource();
    auto kept = clip("kept", 0.2);
    auto dropped = clip("dropped", 0.2);
    device_->playOneShot(source, kept, 1.0F);
    device_->playOneShot(source, dropped, 1.0F);
    device_->stop(source);
    dropped.reset();
    device_->advance(1.0 / 30.0);
    EXPECT_EQ(device_->cachedClipCount(), 1U);

    // A looping main voice keeps its clip even when the caller lets go of it.
    auto loop = clip("loop", 0.2);
    device_->play(source, loop, true, 1.0F);
    loop.reset();
    device_->advance(1.0 / 30.0);
    EXPECT_TRUE(device_->isPlaying(source));
    EXPECT_EQ(device_->cachedClipCount(), 2U);
}

}  // namespace
}  // namespace engine::sdl
