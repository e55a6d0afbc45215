#include "engine/sdl/mixer_audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine::sdl {
namespace {

std::vector<std::int16_t> tone(int frames, int channels) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.05));
    }
    return pcm;
}

// Runs on SDL's silent "dummy" audio driver, which the test environment selects.
class MixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        audio_ = MixerAudio::open();
        ASSERT_TRUE(audio_) << "the dummy audio driver should always open";
    }
    std::unique_ptr<MixerAudio> audio_;
};

TEST_F(MixerAudioTest, ConvertsPcmToTheDeviceFormat) {
    const auto mono = tone(4410, 1);
    ChunkPtr chunk = audio_->makeChunk(mono, 44100, 1);
    ASSERT_TRUE(chunk);
    // Stereo 16-bit at the device rate: 4 bytes per frame, 4410 frames at 44.1 kHz.
    ASSERT_EQ(audio_->deviceFrequency(), 44100);
    EXPECT_EQ(chunk->alen, 4410U * 4U);

    const auto stereo22k = tone(2205, 2);
    ChunkPtr resampled = audio_->makeChunk(stereo22k, 22050, 2);
    ASSERT_TRUE(resampled);
    EXPECT_NEAR(static_cast<double>(resampled->alen), 4410.0 * 4.0, 64.0);
}

TEST_F(MixerAudioTest, RejectsMalformedBuffers) {
    const auto pcm = tone(100, 1);
    EXPECT_FALSE(audio_->makeChunk({}, 44100, 1));
    EXPECT_FALSE(audio_->makeChunk(pcm, 44100, 3));
    EXPECT_FALSE(audio_->makeChunk(pcm, 0, 1));
    EXPECT_FALSE(audio_->makeChunk(std::span(pcm).first(99), 44100, 2));  // half a frame
}

TEST_F(MixerAudioTest, OneShotsUseFreeChannelsAndNeverTheLoopChannel) {
    const auto pcm = tone(44100, 1);
    ChunkPtr chunk = audio_->makeChunk(pcm, 44100, 1);
    ASSERT_TRUE(chunk);
    audio_->playLoop(chunk.get(), 0.5F);
    EXPECT_TRUE(audio_->loopPlaying());

    std::vector<int> used;
    for (int i = 0; i < MixerAudio::kChannels + 4; ++i) {
        const int channel = audio_->playOnce(chunk.get(), 1.0F);
        ASSERT_GE(channel, 0) << "a busy mixer makes room instead of dropping the sound";
        EXPECT_NE(channel, MixerAudio::kLoopChannel);
        used.push_back(channel);
    }
    EXPECT_TRUE(audio_->loopPlaying());
    EXPECT_TRUE(audio_->channelPlaying(used.back()));

    audio_->stopLoop();
    EXPECT_FALSE(audio_->loopPlaying());
    audio_->stopAll();
    EXPECT_FALSE(audio_->channelPlaying(used.back()));
}

TEST_F(MixerAudioTest, FreeingAPlayingChunkStopsIt) {
    const auto pcm = tone(44100, 1);
    ChunkPtr chunk = audio_->makeChunk(pcm, 44100, 1);
    ASSERT_TRUE(chunk);
    audio_->playLoop(chunk.get(), 1.0F);
    const int channel = audio_->playOnce(chunk.get(), 1.0F);
    chunk.reset();
    EXPECT_FALSE(audio_->loopPlaying());
    EXPECT_FALSE(audio_->channelPlaying(channel));
}

}  // namespace
}  // namespace engine::sdl
