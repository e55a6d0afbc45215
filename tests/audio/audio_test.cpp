/*
 * Runs the audio components in a small scene and checks which clips play, and in which frame. A
 * request only queues work: the sound or track starts in the next frame, so the tests ask, step
 * the scene and then read the recorded names. Effects go through AudioManager and music through
 * MusicBase, which also stores the requested track under LastPlayBgm. The on and off switches are
 * those of the scene's settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_manager.hpp"
#include "audio/button_sound.hpp"
#include "audio/music_base.hpp"
#include "audio/toggle_sound.hpp"
#include "common/unassigned_instance_error.hpp"
#include "engine/audio_source.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/toggle.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/settings_manager.hpp"
#include "tests/ui/ui_scene.hpp"

namespace {

using Names = std::vector<std::string>;

class AudioTest : public ::testing::Test {
  protected:
    // Each test gets its own scene, already one frame old, so frames counted in a test body begin
    // after loading.
    void SetUp() override {
        ui.load();
        ui.step();
    }
    ui_test::UiScene ui{ui_test::UiScene::Options::audioOnly()};
};

TEST_F(AudioTest, EffectsPlayOneFrameAfterTheRequest) {
    const std::int64_t f = ui.frame();
    AudioManager::Instance().PlayColorSound(3);
    AudioManager::Instance().PlayUiSound(UISoundType::bomb);
    EXPECT_TRUE(ui.oneShots().empty());
    ui.step();
    EXPECT_EQ(ui.oneShots(), (Names{"color3", "bomb"}));
    for (const auto& e : ui.run().audio().events()) {
        // f was read before the requests, so f + 1 is the first frame after them; a sound that
        // played at once or two frames later would fail.
        EXPECT_EQ(e.frame, f + 1);
    }
}

TEST_F(AudioTest, EveryInterfaceSoundHasItsClipAndMaxPlaysNothing) {
    for (UISoundType t : {UISoundType::click, UISoundType::hide, UISoundType::show,
                          UISoundType::bomb, UISoundType::Horizontal, UISoundType::max}) {
        AudioManager::Instance().PlayUiSound(t);
    }
    // Six requests leave five waiting tasks: max is turned away when asked for, not when its turn
    // to play comes.
    EXPECT_EQ(ui.audio().runningTaskCount(), 5u);
    ui.step();
    EXPECT_EQ(ui.oneShots(), (Names{"click", "hide", "show", "bomb", "Horizontal"}));
}

TEST_F(AudioTest, TwoRequestsInOneFrameBothPlay) {
    AudioManager::Instance().PlayColorSound(0);
    AudioManager::Instance().PlayColorSound(0);
    ui.step();
    // Requests for the same colour are not merged; each one has its own task and its own playback.
    EXPECT_EQ(ui.oneShots(), (Names{"color0", "color0"}));
}

TEST_F(AudioTest, WithEffectsOffNothingPlaysAndNoTaskStarts) {
    ui.settings().sound_enabled_ = false;
    AudioManager::Instance().PlayColorSound(1);
    AudioManager::Instance().PlayUiSound(UISoundType::show);
    // Counting tasks before any step shows that the switch stops the request itself, not just the
    // playback.
    EXPECT_EQ(ui.audio().runningTaskCount(), 0u);
    ui.step(2);
    EXPECT_TRUE(ui.oneShots().empty());
}

TEST_F(AudioTest, TheSwitchIsReadWhenTheSoundIsAskedFor) {
    AudioManager::Instance().PlayUiSound(UISoundType::click);
    // The counterpart of the test above: switching off after the request does not take back a
    // sound that is already waiting.
    ui.settings().sound_enabled_ = false;  // during the one-frame wait
    ui.step();
    EXPECT_EQ(ui.oneShots(), Names{"click"});
}

TEST_F(AudioTest, ColourWithoutAClipPlaysNothing) {
    AudioManager::Instance().PlayColorSound(6);
    AudioManager::Instance().PlayColorSound(-1);
    ui.step();
    EXPECT_TRUE(ui.oneShots().empty());
}

TEST_F(AudioTest, MissingManagersRaiseTheirErrors) {
    // The settings go first, while AudioManager still exists to run into their absence. Once its
    // own object is gone, the call to Instance() is enough to raise the error.
    ui.object("Managers").getComponent<SettingsManager>()->destroy();
    ui.step();
    try {
        AudioManager::Instance().PlayUiSound(UISoundType::max);  // raises whatever the request
        FAIL() << "no error";
    } catch (const UnassignedInstanceError& e) {
        EXPECT_STREQ(e.what(), "SettingsManager was not yet assigned !");
    }
    ui.object("Managers/Audio").destroy();
    ui.step();
    try {
        AudioManager::Instance();
        FAIL() << "no error";
    } catch (const UnassignedInstanceError& e) {
        EXPECT_STREQ(e.what(), "AudioManager was not yet assigned !");
    }
}

TEST_F(AudioTest, MusicStartsOneFrameLaterLoopingAndTheLaterRequestWins) {
    MusicBase& music = *MusicBase::Instance;
    const int saves = ui.store().saves;
    music.PlayBgm(0);
    music.PlayBgm(1);
    // The default of -1 tells a missing entry from a stored track 0. The last request is on record
    // before anything has played.
    EXPECT_EQ(GuardedPrefs::GetInt("LastPlayBgm", -1), 1);
    EXPECT_EQ(ui.store().saves, saves + 2);  // each request is written through at once
    EXPECT_TRUE(ui.tracksPlayed().empty());
    ui.step();
    // The first request is not dropped: both tracks start in this frame, in the order asked for,
    // and the second leaves its clip on the source.
    EXPECT_EQ(ui.tracksPlayed(), (Names{"game", "menu"}));
    engine::AudioSource& source = *music.audio_source_;
    EXPECT_TRUE(source.loop());
    EXPECT_EQ(source.clip()->name(), "menu");
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, WithMusicOffTheTrackIsRememberedAndRestartPlaysIt) {
    MusicBase& music = *MusicBase::Instance;
    ui.settings().bgm_enabled_ = false;
    music.PlayBgm(1);
    ui.step(2);
    EXPECT_TRUE(ui.tracksPlayed().empty());
    // The choice is stored even while music is off, which is what lets RestartBgm find track 1
    // below.
    EXPECT_EQ(GuardedPrefs::GetInt("LastPlayBgm", -1), 1);

    ui.settings().bgm_enabled_ = true;
    music.RestartBgm();
    ui.step();
    EXPECT_EQ(ui.tracksPlayed(), Names{"menu"});
}

TEST_F(AudioTest, RestartWithNoRememberedTrackPlaysTheGameTrackAndStoresIt) {
    // Without this precondition a stored index would be replayed and the fallback to track 0 would
    // not be reached.
    ASSERT_FALSE(GuardedPrefs::HasKey("LastPlayBgm"));
    MusicBase::Instance->RestartBgm();
    EXPECT_EQ(GuardedPrefs::GetInt("LastPlayBgm", -1), 0);
    ui.step();
    EXPECT_EQ(ui.tracksPlayed(), Names{"game"});
}

TEST_F(AudioTest, BgmStopStopsTheMusic) {
    MusicBase::Instance->PlayBgm(0);
    ui.step();
    // Stopping works at once; unlike starting, it needs no step.
    MusicBase::Instance->BgmStop();
    EXPECT_FALSE(MusicBase::Instance->audio_source_->isPlaying());
}

TEST_F(AudioTest, ATrackWithoutAClipStopsTheMusicAndPlaysNothing) {
    MusicBase::Instance->PlayBgm(0);
    ui.step();
    // Index 5 has no clip. The request still ends the track that was playing, and the record of
    // played tracks gains no entry.
    MusicBase::Instance->PlayBgm(5);
    ui.step();
    EXPECT_EQ(ui.tracksPlayed(), Names{"game"});
    EXPECT_FALSE(MusicBase::Instance->audio_source_->isPlaying());
}

TEST_F(AudioTest, ATrackAskedForBeforeItIsMadeStartsWhenItArrives) {
    MusicBase& music = *MusicBase::Instance;
    // A copy, because the player's own list is cleared next and the clips are handed back one at a
    // time through setTrack.
    const std::vector<engine::AudioClipPtr> tracks = music.music;
    ASSERT_EQ(tracks.size(), 2u);
    music.music.clear();
    music.PlayBgm(1);
    ui.step(2);
    EXPECT_TRUE(ui.tracksPlayed().empty());
    // A track that arrives is compared with the index being waited for, so track 0 must neither
    // start nor end the wait for track 1.
    music.setTrack(0, tracks[0]);  // not the one asked for
    ui.step();
    EXPECT_TRUE(ui.tracksPlayed().empty());
    music.setTrack(1, tracks[1]);
    EXPECT_TRUE(ui.tracksPlayed().empty());  // one frame later, as any request
    ui.step();
    EXPECT_EQ(ui.tracksPlayed(), Names{"menu"});

    // A stop in between cancels the wait.
    music.music.clear();
    music.PlayBgm(0);
    ui.step();
    music.BgmStop();
    music.setTrack(0, tracks[0]);
    ui.step(2);
    // The record covers the whole test, so this menu entry is the earlier playback; a cancelled
    // wait adds nothing to it.
    EXPECT_EQ(ui.tracksPlayed(), Names{"menu"});
}

TEST_F(AudioTest, ASecondMusicPlayerDestroysItselfAndTheFirstPlaysOn) {
    MusicBase& first = ui.music();
    first.PlayBgm(1);
    ui.step();
    // Has an audio source of its own, so the second player is turned away for being second and not
    // for lacking a part.
    engine::GameObject& later = ui.scene().createRoot("Music2");
    later.addComponent<engine::AudioSource>();
    later.addComponent<MusicBase>();  // creation step at once
    EXPECT_EQ(MusicBase::Instance.get(), &first);
    // A root object is first moved under the main camera.
    EXPECT_EQ(later.parent(), ui.scene().mainCamera());
    ui.step();
    // The path goes through the camera because the object was moved there before it was destroyed;
    // it is gone only after the step.
    EXPECT_EQ(ui.scene().find("Main Camera/Music2"), nullptr);
    EXPECT_TRUE(first.audio_source_->isPlaying());
    EXPECT_EQ(ui.tracksPlayed(), Names{"menu"});
}

TEST_F(AudioTest, ButtonAndToggleHooksClickOnlyWithTheClickType) {
    engine::GameObject& buttons = ui.scene().createRoot("Hooks");
    engine::GameObject& b1 = buttons.createChild("Click");
    auto& clickButton = b1.addComponent<engine::Button>();
    b1.addComponent<ButtonSound>();
    engine::GameObject& b2 = buttons.createChild("Show");
    auto& showButton = b2.addComponent<engine::Button>();
    // The type is changed before the step below, in which the hook is bound.
    b2.addComponent<ButtonSound>().sound_type_ = UISoundType::show;
    engine::GameObject& t = buttons.createChild("Toggle");
    auto& toggle = t.addComponent<engine::Toggle>();
    t.addComponent<ToggleSound>();
    // A hook on an object with neither button nor toggle must get through its start step without
    // an error.
    buttons.createChild("Nothing").addComponent<ButtonSound>();
    ui.step();  // start steps bind the hooks

    showButton.click();
    ui.step();
    EXPECT_TRUE(ui.oneShots().empty());
    clickButton.click();
    // Flipping the current value makes this a real change whatever state the toggle starts in.
    toggle.setIsOn(!toggle.isOn());
    ui.step();
    EXPECT_EQ(ui.oneShots(), (Names{"click", "click"}));
}

}  // namespace
