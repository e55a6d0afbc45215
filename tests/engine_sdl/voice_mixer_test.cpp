/*
 * Mixes short hand-made clips and compares the output sample by sample, so no audio device is
 * involved. A clip is started on a voice, mix() moves all playing voices forward by the frames
 * asked for, and the returned handle tells whether that sound still plays. The tests also cover
 * which voice gives way when all are busy and when an ended voice lets go of its clip.
 */
#include "engine/sdl/voice_mixer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine::sdl {
namespace {

AudioClipPtr clipOf(std::vector<std::int16_t> samples, int channels = 1) {
    return std::make_shared<const AudioClip>("clip", channels, std::move(samples));
}

std::vector<std::int16_t> mixed(VoiceMixer& mixer, int frames) {
    // Two samples per frame, left then right. The fill of 123 shows up wherever mix() fails to
    // write, silence included.
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames), 123);
    mixer.mix(out.data(), frames);
    return out;
}

TEST(VoiceMixer, MixesMonoToBothSidesStereoAsItIsAtTheVoicesVolumesAndLimitsTheSum) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> samples;
        int channels;
        float volume;
        std::vector<std::int16_t> expected;  // two frames, then silence
    };
    // A mono sample makes one frame and a stereo pair makes one, so each clip lasts two frames. A
    // volume of 3.0 gives the same output as 1.0.
    const Case cases[] = {
        {"mono", {1000, -2000}, 1, 1.0F, {1000, 1000, -2000, -2000, 0, 0}},
        {"stereo", {1000, -1000, 300, 400}, 2, 1.0F, {1000, -1000, 300, 400, 0, 0}},
        {"half volume", {1000, -2000}, 1, 0.5F, {500, 500, -1000, -1000, 0, 0}},
        {"silent", {1000, -2000}, 1, 0.0F, {0, 0, 0, 0, 0, 0}},
        {"beyond full volume", {1000, -2000}, 1, 3.0F, {1000, 1000, -2000, -2000, 0, 0}},
    };
    for (const Case& c : cases) {
        VoiceMixer mixer;
        ASSERT_TRUE(mixer.start(clipOf(c.samples, c.channels), false, c.volume, false).valid());
        EXPECT_EQ(mixed(mixer, 3), c.expected) << c.what;
    }

    VoiceMixer loud;
    loud.start(clipOf({30000, -30000}), false, 1.0F, false);
    loud.start(clipOf({30000, -30000}), false, 1.0F, false);
    // The sums are 60000 and -60000, which would wrap around in 16 bits; they stop at the ends of
    // the range instead.
    EXPECT_EQ(mixed(loud, 2), (std::vector<std::int16_t>{32767, 32767, -32768, -32768}));
}

TEST(VoiceMixer, AOneShotEndsWhereItsClipEndsAndALoopRunsOnFromItsStart) {
    VoiceMixer mixer;
    const auto once = mixer.start(clipOf({1, 2, 3}), false, 1.0F, false);
    const auto loop = mixer.start(clipOf({10, 20}), true, 1.0F, true);
    // Only the one-shot's three frames count. A loop has no end, so it adds nothing here and the
    // value is 0 later while it still plays.
    EXPECT_DOUBLE_EQ(mixer.secondsLeft(), 3.0 / AudioClip::kSampleRate);
    EXPECT_TRUE(mixer.anyLooping());
    // Buffers that end inside and across the clips' ends.
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{11, 11, 22, 22}));
    EXPECT_TRUE(mixer.playing(once));
    // The loop has used both its samples and starts again: 3 + 10, then 20 and 10 alone once the
    // one-shot has ended.
    EXPECT_EQ(mixed(mixer, 3), (std::vector<std::int16_t>{13, 13, 20, 20, 10, 10}));
    EXPECT_FALSE(mixer.playing(once));
    EXPECT_TRUE(mixer.playing(loop));
    EXPECT_EQ(mixer.secondsLeft(), 0.0);

    mixer.stop(loop);
    EXPECT_FALSE(mixer.anyPlaying());
    EXPECT_EQ(mixed(mixer, 2), (std::vector<std::int16_t>{0, 0, 0, 0}));
}

TEST(VoiceMixer, ABufferLongerThanPreparedIsMixedInPieces) {
    VoiceMixer mixer;
    mixer.prepare(4);
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 10; ++i) {
        ramp.push_back(static_cast<std::int16_t>(i * 100));
    }
    mixer.start(clipOf(ramp), false, 1.0F, false);
    // Ten frames do not fit the four prepared. The samples all differ, so a frame lost or repeated
    // where two pieces meet would show.
    const auto out = mixed(mixer, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(2 * i)], i * 100) << i;
        EXPECT_EQ(out[static_cast<std::size_t>(2 * i + 1)], i * 100) << i;
    }
}

TEST(VoiceMixer, BusyVoicesGiveWayOldestOneShotFirstButNeverAKeptVoice) {
    VoiceMixer mixer;
    const auto tone = clipOf(std::vector<std::int16_t>(44100, 100));
    const auto music = mixer.start(tone, true, 0.5F, true);
    std::vector<VoiceMixer::Voice> shots;
    for (int i = 0; i < VoiceMixer::kVoices - 1; ++i) {
        shots.push_back(mixer.start(tone, false, 1.0F, false));
        ASSERT_TRUE(mixer.playing(shots.back()));
    }
    const auto extra = mixer.start(tone, false, 1.0F, false);
    ASSERT_TRUE(mixer.playing(extra));
    // The music started earlier but is kept, so the oldest one-shot loses its slot.
    EXPECT_EQ(extra.slot, shots.front().slot);
    // Both handles name the same slot, so the slot alone cannot decide whether a sound still
    // plays.
    EXPECT_FALSE(mixer.playing(shots.front())) << "a reused voice no longer answers for it";
    EXPECT_TRUE(mixer.playing(music));

    VoiceMixer kept;
    for (int i = 0; i < VoiceMixer::kVoices; ++i) {
        ASSERT_TRUE(kept.start(tone, true, 1.0F, true).valid());
    }
    EXPECT_FALSE(kept.start(tone, false, 1.0F, false).valid());
    EXPECT_FALSE(kept.start(nullptr, false, 1.0F, false).valid());
    EXPECT_FALSE(kept.start(clipOf({}), false, 1.0F, false).valid());
}

TEST(VoiceMixer, TheClipsOfEndedVoicesAreLetGoOnlyWhenAsked) {
    VoiceMixer mixer;
    auto clip = clipOf({1, 2});
    mixer.start(clip, false, 1.0F, false);
    mixed(mixer, 4);  // ended on the audio thread: still held there
    // One owner is the local variable, the other the mixer.
    EXPECT_EQ(clip.use_count(), 2);
    mixer.releaseEnded();
    EXPECT_EQ(clip.use_count(), 1);
}

}  // namespace
}  // namespace engine::sdl
