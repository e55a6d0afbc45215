/*
 * Checks sound playback against a headless device that logs play, one-shot and stop events instead
 * of making sound. The fixture tests drive a source component through whole frames and then read
 * that log, so both the order of events and the frame they carry matter. The deferred-device tests
 * use no scene: they call the device directly, move its clock by hand and compare what it reports
 * before and after its output is opened.
 */
#include <gtest/gtest.h>

#include "engine/audio_source.hpp"
#include "engine/headless_runner.hpp"

namespace {

using Kind = engine::HeadlessAudioDevice::Kind;

// Builds a silent clip. The length is cut to whole frames and each frame holds one sample per
// channel, so the sample count always divides evenly by the channel count.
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
        // This step uses up frame 0. The frame count does not move on until the next step, so a
        // play right after set-up is logged with frame 0.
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
    // Sixty steps at a thirtieth of a second are two seconds, twice the clip's length, so only
    // looping can keep it playing.
    run.step(60);
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());

    const auto& events = run.audio().events();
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
    // Fourteen steps are about 0.47 s, just short of the half second; two more make about 0.53 s,
    // just past it.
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
    // Just the first play and the stop are logged: the play on the inactive object leaves no
    // event.
    ASSERT_EQ(run.audio().events().size(), 2u);
    EXPECT_EQ(run.audio().events()[1].kind, Kind::Stop);
}

TEST(AudioClip, ChannelsAndLengthAreChecked) {
    EXPECT_DOUBLE_EQ(clip("x", 2.0, 2)->lengthSeconds(), 2.0);
    EXPECT_THROW(engine::AudioClip("bad", 3, {}), std::invalid_argument);
    // Three samples cannot be shared evenly between two channels.
    EXPECT_THROW(engine::AudioClip("odd", 2, std::vector<std::int16_t>(3)), std::invalid_argument);
}

// The page's sound output opens at the first tap: before, the music asked for is kept and
// starts afresh when the output opens; what was played once is not started late; the sound of
// the tap that opened it plays in that same frame. Nothing is lost or played twice.
TEST(DeferredAudioDevice, KeepsTheMusicUntilItOpensAndPlaysEverythingAfter) {
    // Not owning: the deferred device takes the made device, so this pointer is good only while
    // that one lives.
    engine::HeadlessAudioDevice* opened = nullptr;
    int opens = 0;
    engine::DeferredAudioDevice device([&opened, &opens] {
        ++opens;
        auto made = std::make_unique<engine::HeadlessAudioDevice>();
        opened = made.get();
        return made;
    });
    const auto music = device.createSource();
    const auto voice = device.createSource();
    const auto gone = device.createSource();
    device.play(music, clip("bgm_menu", 2.0), true, 0.5f);
    device.play(voice, clip("jingle", 0.5), false, 1.0f);
    device.playOneShot(voice, clip("click", 0.1), 1.0f);
    device.play(gone, clip("bgm_game", 2.0), true, 1.0f);
    // Released before the opening, so its looping music must be missing from the opened device's
    // events.
    device.releaseSource(gone);
    EXPECT_FALSE(device.opened());
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(device.isPlaying(music));
    EXPECT_TRUE(device.isPlaying(voice));
    device.advance(0.4);
    EXPECT_TRUE(device.isPlaying(voice));
    device.advance(0.2);  // the jingle's half second is over
    EXPECT_FALSE(device.isPlaying(voice));
    EXPECT_TRUE(device.isPlaying(music));
    EXPECT_FALSE(device.secondsUntilAdvance());

    device.open();
    // A second opening must not run the opener again.
    device.open();
    ASSERT_EQ(opens, 1);
    ASSERT_NE(opened, nullptr);
    device.playOneShot(voice, clip("tap", 0.1), 0.8f);
    EXPECT_TRUE(device.isPlaying(music));
    EXPECT_FALSE(device.isPlaying(voice));
    // A reference, so events logged further down show up in it too.
    const auto& events = opened->events();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, Kind::Play);
    EXPECT_EQ(events[0].clip, "bgm_menu");
    EXPECT_TRUE(events[0].loop);
    EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
    EXPECT_EQ(events[1].kind, Kind::OneShot);
    EXPECT_EQ(events[1].clip, "tap");
    EXPECT_NE(events[0].source, events[1].source);

    // Open, it is the device it opened: stopping, new sources, releasing.
    device.stop(music);
    EXPECT_FALSE(device.isPlaying(music));
    const auto later = device.createSource();
    device.play(later, clip("bgm_game", 1.0), true, 1.0f);
    EXPECT_TRUE(device.isPlaying(later));
    device.releaseSource(later);
    EXPECT_FALSE(device.isPlaying(later));
    EXPECT_EQ(events.back().kind, Kind::Play);
    // Play, one-shot, stop and play make four; releasing a playing source adds no event of its
    // own.
    EXPECT_EQ(events.size(), 4U);
}

// Without an output (the opener makes none) it goes on silently.
TEST(DeferredAudioDevice, AnOutputThatDoesNotOpenLeavesItSilent) {
    engine::DeferredAudioDevice device([] { return std::unique_ptr<engine::AudioDevice>(); });
    const auto music = device.createSource();
    device.play(music, clip("bgm_menu", 1.0), true, 1.0f);
    device.open();
    // Counts as opened even though the opener returned null.
    EXPECT_TRUE(device.opened());
    EXPECT_TRUE(device.isPlaying(music));  // as the headless device has it
    device.playOneShot(music, clip("tap", 0.1), 1.0f);
    device.advance(1.0 / 30.0);
}

}  // namespace
