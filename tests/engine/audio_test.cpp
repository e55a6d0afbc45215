/*
 * Drives an AudioSource in a headless run and checks both what it reports and what the device
 * recorded. Calls on the source become Play, OneShot and Stop events stamped with a frame number,
 * and stepping the runner moves playback time on. The fixture loads the scene and runs one frame
 * first, so calls made straight afterwards carry frame 0.
 */
#include <gtest/gtest.h>

#include "engine/audio_source.hpp"
#include "engine/headless_runner.hpp"

namespace {

using Kind = engine::HeadlessAudioDevice::Kind;

// Builds a silent clip. The sample vector holds frames times channels, so a stereo clip needs
// twice the samples for the same length.
engine::AudioClipPtr clip(const std::string& name, double seconds, int channels = 1) {
    const auto frames = static_cast<std::size_t>(seconds * engine::AudioClip::kSampleRate);
    return std::make_shared<const engine::AudioClip>(
        name, channels, std::vector<std::int16_t>(frames * channels, 0));
}

struct AudioFixture : testing::Test {
    engine::HeadlessRunner run;
    engine::AudioSource* source = nullptr;
    void SetUp() override {
        source = &run.scene().createRoot("Audio").addComponent<engine::AudioSource>();
        run.load();
        run.step();
    }
};

TEST_F(AudioFixture, OneShotsPlayOnTopAndALoopPlaysUntilStopped) {
    source->setClip(clip("menu", 1.0, 2));
    source->setLoop(true);
    source->play();
    run.step();
    source->playOneShot(clip("click", 0.1));
    EXPECT_TRUE(source->isPlaying());
    // Well past the clip's one second, so only looping can keep the source playing.
    run.step(60);
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());

    const auto& events = run.audio().events();
    // The click adds no Stop of its own, and the loop's repeats add no further Play.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::Play);
    EXPECT_EQ(events[0].clip, "menu");
    EXPECT_TRUE(events[0].loop);
    EXPECT_EQ(events[0].frame, 0);
    EXPECT_EQ(events[1].kind, Kind::OneShot);
    EXPECT_EQ(events[1].clip, "click");
    EXPECT_EQ(events[1].frame, 1);
    EXPECT_EQ(events[2].kind, Kind::Stop);
}

TEST_F(AudioFixture, ClipPlayedOnceEndsAfterItsLength) {
    source->setClip(clip("game", 0.5));
    source->play();
    // Half a second ends between 14 and 16 steps, which fits thirty steps a second. Step 15, the
    // boundary itself, is left unchecked.
    run.step(14);
    EXPECT_TRUE(source->isPlaying());
    run.step(2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, SwitchingTheObjectOffStopsTheSourceAndInactiveSourceCannotPlay) {
    source->setClip(clip("menu", 1.0));
    source->setLoop(true);
    source->play();
    source->gameObject()->setActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_FALSE(source->isPlaying());
    // The refused play leaves no event: only the first Play and the Stop from switching off are
    // recorded.
    ASSERT_EQ(run.audio().events().size(), 2u);
    EXPECT_EQ(run.audio().events()[1].kind, Kind::Stop);
}

TEST(AudioClip, ChannelsAndLengthAreChecked) {
    EXPECT_DOUBLE_EQ(clip("x", 2.0, 2)->lengthSeconds(), 2.0);
    EXPECT_THROW(engine::AudioClip("bad", 3, {}), std::invalid_argument);
    // Three samples cannot be split evenly over two channels, so the constructor throws.
    EXPECT_THROW(engine::AudioClip("odd", 2, std::vector<std::int16_t>(3)), std::invalid_argument);
}

}  // namespace
