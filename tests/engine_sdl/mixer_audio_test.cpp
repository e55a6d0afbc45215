/*
 * Opens a MixerAudio for each test, converts a one-second tone into a chunk and starts voices from
 * it to check conversion, refusal of bad input and the sharing of channels. A started voice is
 * followed through playing(), which must stop answering for it once its channel is reused or its
 * chunk freed. The chunk has to outlive the voices that are meant to keep sounding.
 */
#include "engine/sdl/mixer_audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine::sdl {
namespace {

// The sine runs over interleaved samples, so the length is frames times channels: 2205 stereo
// frames make 4410 values.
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
        // A fatal failure here keeps the test body from running with a null pointer.
        ASSERT_TRUE(audio_) << "the dummy audio driver should always open";
        pcm_ = tone(44100, 1);  // one second: still playing while the test looks
        chunk_ = audio_->makeChunk(pcm_, 44100, 1);
        ASSERT_TRUE(chunk_);
    }
    std::unique_ptr<MixerAudio> audio_;
    std::vector<std::int16_t> pcm_;
    // Declared after audio_, so it is destroyed first, while the mixer is still open.
    ChunkPtr chunk_;
};

TEST_F(MixerAudioTest, ConvertsPcmToTheDeviceFormat) {
    // Stereo 16-bit at the device rate: 4 bytes per frame, 44100 frames.
    ASSERT_EQ(audio_->deviceFrequency(), 44100);
    // The source is mono, so this also shows the spread to two channels: 44100 frames of 4 bytes
    // are 176400 bytes.
    EXPECT_EQ(chunk_->alen, 44100U * 4U);

    const auto stereo22k = tone(2205, 2);
    ChunkPtr resampled = audio_->makeChunk(stereo22k, 22050, 2);
    ASSERT_TRUE(resampled);
    // 2205 frames at 22050 Hz last 0.1 s, which is 4410 frames at the device rate. The margin of
    // 64 bytes, or 16 frames, allows for rounding in the resampler.
    EXPECT_NEAR(static_cast<double>(resampled->alen), 4410.0 * 4.0, 64.0);
}

TEST_F(MixerAudioTest, RejectsMalformedBuffers) {
    const auto pcm = tone(100, 1);
    EXPECT_FALSE(audio_->makeChunk({}, 44100, 1));
    EXPECT_FALSE(audio_->makeChunk(pcm, 44100, 3));
    EXPECT_FALSE(audio_->makeChunk(pcm, 0, 1));
    EXPECT_FALSE(audio_->makeChunk(std::span(pcm).first(99), 44100, 2));  // half a frame
    // A null chunk is answered with an invalid voice, the same result as when no channel can be
    // had.
    EXPECT_FALSE(audio_->start(nullptr, false, 1.0F, false).valid());
}

TEST_F(MixerAudioTest, BusyChannelsGiveWayOldestOneShotFirstButNeverAKeptVoice) {
    // The last argument marks the voice as kept, which protects it when channels run out.
    const MixerAudio::Voice music = audio_->start(chunk_.get(), true, 0.5F, true);
    ASSERT_TRUE(audio_->playing(music));

    std::vector<MixerAudio::Voice> shots;
    for (int i = 0; i < MixerAudio::kChannels - 1; ++i) {
        shots.push_back(audio_->start(chunk_.get(), false, 1.0F, false));
        ASSERT_TRUE(audio_->playing(shots.back()));
    }
    // Full: the next one-shot takes the oldest one-shot's channel.
    const MixerAudio::Voice extra = audio_->start(chunk_.get(), false, 1.0F, false);
    ASSERT_TRUE(audio_->playing(extra));
    // Both voices name the same channel, yet one plays and the other does not, so a voice must
    // carry more than its channel number.
    EXPECT_EQ(extra.channel, shots.front().channel);
    EXPECT_FALSE(audio_->playing(shots.front())) << "a reused channel no longer answers for it";
    EXPECT_TRUE(audio_->playing(music));

    audio_->stop(music);
    EXPECT_FALSE(audio_->playing(music));
    audio_->stopAll();
    EXPECT_FALSE(audio_->playing(extra));
}

TEST_F(MixerAudioTest, WhenEveryChannelIsKeptNewSoundsAreDropped) {
    for (int i = 0; i < MixerAudio::kChannels; ++i) {
        ASSERT_TRUE(audio_->start(chunk_.get(), true, 1.0F, true).valid());
    }
    // The caller learns of the drop from the invalid voice.
    EXPECT_FALSE(audio_->start(chunk_.get(), false, 1.0F, false).valid());
}

TEST_F(MixerAudioTest, FreeingAPlayingChunkStopsIt) {
    const MixerAudio::Voice loop = audio_->start(chunk_.get(), true, 1.0F, true);
    const MixerAudio::Voice once = audio_->start(chunk_.get(), false, 1.0F, false);
    // Both handles stay valid to ask about after the chunk is gone, and the looping voice must end
    // just like the single one.
    chunk_.reset();
    EXPECT_FALSE(audio_->playing(loop));
    EXPECT_FALSE(audio_->playing(once));
}

}  // namespace
}  // namespace engine::sdl
