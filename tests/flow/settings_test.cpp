/*
 * Checks how the settings component keeps its flags, the two toggles, the stored preferences and
 * the music player in agreement. Stored values flow into the flags and toggles at startup; a
 * toggle change flows back through the switch methods, which store and save it. Tests that need a
 * stored value write it before build(), because build() loads the scene, and then step once so
 * that startup finishes before anything is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/music_base.hpp"
#include "engine/audio.hpp"
#include "engine/audio_source.hpp"
#include "engine/toggle.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/settings_manager.hpp"
#include "tests/flow/flow_scene.hpp"

namespace {

using engine::HeadlessAudioDevice;
using flow_test::FlowScene;

// The samples are all zero, so tests tell the tracks apart by name.
engine::AudioClipPtr silentClip(const char* name) {
    return std::make_shared<engine::AudioClip>(name, 1, std::vector<std::int16_t>(4410, 0));
}

// The settings with their two toggles wired as the scene wires them, and the music player.
struct SettingsScene {
    FlowScene scene;
    SettingsManager* settings = nullptr;
    engine::Toggle* sound = nullptr;
    engine::Toggle* music = nullptr;
    MusicBase* player = nullptr;
    engine::AudioSource* source = nullptr;

    // Kept out of the constructor so that a test can store preferences once the scene exists but
    // before it loads. The listeners capture `this`, so the struct must stay where it was built.
    void build() {
        settings = &scene.add<SettingsManager>("Settings");
        sound = &scene.add<engine::Toggle>("Sound");
        music = &scene.add<engine::Toggle>("Music");
        settings->toggle_sound_ = sound;
        settings->toggle_bgm_ = music;
        sound->onValueChanged().add([this](bool on) { settings->SwitchSound(on); });
        music->onValueChanged().add([this](bool on) { settings->SwitchBgm(on); });

        engine::GameObject& musicObject = scene.root().createChild("Music Player");
        source = &musicObject.addComponent<engine::AudioSource>();
        player = &musicObject.addComponent<MusicBase>();
        player->audio_source_ = source;
        player->music = {silentClip("game"), silentClip("menu")};
        scene.load();
    }

    std::vector<HeadlessAudioDevice::Event> musicEvents() { return scene.run().audio().events(); }
};

TEST(SettingsManager, FreshInstallHasBothSwitchesOn) {
    SettingsScene s;
    s.build();
    // Both toggles are turned off without calling the listeners. They can only be on again after
    // the step if the settings put them on from the defaults.
    s.sound->setIsOnWithoutNotify(false);
    s.music->setIsOnWithoutNotify(false);
    s.scene.step();
    EXPECT_TRUE(s.settings->sound_enabled_);
    EXPECT_TRUE(s.settings->bgm_enabled_);
    EXPECT_TRUE(s.sound->isOn());
    EXPECT_TRUE(s.music->isOn());
    EXPECT_EQ(&SettingsManager::Instance(), s.settings);
}

TEST(SettingsManager, AStoredZeroKeepsTheSwitchOffDespiteTheDefault) {
    SettingsScene s;
    GuardedPrefs::SetInt("SoundEnabled", 0);
    GuardedPrefs::SetInt("BgmEnabled", 1);
    s.build();
    s.scene.step();
    EXPECT_FALSE(s.settings->sound_enabled_);
    EXPECT_FALSE(s.sound->isOn());
    EXPECT_TRUE(s.settings->bgm_enabled_);

    // An edited value fails its check and reads as the default: on.
    s.scene.store().setInt("SoundEnabled", 2);
    // Calling Init again rereads the preferences. The 2 was written straight to the store, past
    // the guard, so it does not count as a stored value.
    s.settings->Init();
    EXPECT_TRUE(s.settings->sound_enabled_);
}

TEST(SettingsManager, SwitchesReadTheToggleStoreAndSave) {
    SettingsScene s;
    s.build();
    s.scene.step();
    // Saves are counted from here, so whatever startup saved does not matter.
    const int saves = s.scene.saves();

    s.sound->setIsOn(false);
    EXPECT_FALSE(s.settings->sound_enabled_);
    // The fallback is the opposite of the expected value, so a key that was never written would
    // fail the check.
    EXPECT_EQ(GuardedPrefs::GetInt("SoundEnabled", 1), 0);
    EXPECT_EQ(s.scene.saves(), saves + 1);

    // The value passed is ignored: the toggle's own state counts.
    s.settings->SwitchSound(true);
    EXPECT_FALSE(s.settings->sound_enabled_);
    EXPECT_EQ(s.scene.saves(), saves + 2);

    s.sound->setIsOn(true);
    EXPECT_TRUE(s.settings->sound_enabled_);
    EXPECT_EQ(GuardedPrefs::GetInt("SoundEnabled", 0), 1);
}

TEST(SettingsManager, MusicOffStopsAtOnceAndOnRestartsTheLastTrack) {
    SettingsScene s;
    s.build();
    s.scene.step();
    s.player->PlayBgm(1);
    s.scene.step();
    ASSERT_TRUE(s.source->isPlaying());
    EXPECT_EQ(s.source->clip()->name(), "menu");

    s.music->setIsOn(false);
    EXPECT_FALSE(s.settings->bgm_enabled_);
    EXPECT_FALSE(s.source->isPlaying());
    EXPECT_EQ(GuardedPrefs::GetInt("BgmEnabled", 1), 0);

    // A track asked for while music is off is only remembered.
    s.player->PlayBgm(0);
    s.scene.step(3);
    EXPECT_FALSE(s.source->isPlaying());

    s.music->setIsOn(true);
    EXPECT_TRUE(s.settings->bgm_enabled_);
    // Turning music off stops the source within the call, but the restart is checked after a step.
    // The track is "game", the one requested while music was off, not "menu", which played before.
    s.scene.step();
    EXPECT_TRUE(s.source->isPlaying());
    EXPECT_EQ(s.source->clip()->name(), "game");
    EXPECT_EQ(GuardedPrefs::GetInt("BgmEnabled", 0), 1);
}

TEST(SettingsManager, ASwitchThatMatchesTheFlagOnlyStoresAndSaves) {
    SettingsScene s;
    s.build();
    s.scene.step();
    s.player->PlayBgm(1);
    s.scene.step();
    // The events from starting the track are dropped, so anything left after the switch would mean
    // that the music was stopped or restarted needlessly.
    s.scene.run().audio().clearEvents();
    const int saves = s.scene.saves();

    s.settings->SwitchBgm(true);
    s.scene.step(2);
    EXPECT_TRUE(s.musicEvents().empty());
    EXPECT_EQ(s.scene.saves(), saves + 1);
    EXPECT_EQ(GuardedPrefs::GetInt("BgmEnabled", 0), 1);
}

}  // namespace
