#pragma once

#include <optional>

#include "common/texts.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class Toggle;
}

// The two switches of the settings screen: sound effects and background music, stored under
// "SoundEnabled" and "BgmEnabled". The audio manager plays effects only while sound_enabled_ is
// true and the music player starts a track only while bgm_enabled_ is true. Registers itself in
// its creation step; loads the switches on its first frame.
//
// The scene connects the sound toggle's value change to SwitchSound and the music toggle's to
// SwitchBgm; both read the toggle itself rather than the value passed.
class SettingsManager : public engine::Component {
  public:
    // The registered settings; UnassignedInstanceError when none is live.
    static SettingsManager& Instance();

    // Set in the scene.
    engine::Handle<engine::Toggle> toggle_sound_;
    engine::Handle<engine::Toggle> toggle_bgm_;

    bool sound_enabled_ = true;
    bool bgm_enabled_ = true;

    // Loads both switches from the store (default on).
    void Init();
    // The language chosen in the settings, stored under "Language" (a texts::Language number);
    // none when the player never chose one, or the stored value is not a language: the game
    // then follows the system's.
    static std::optional<texts::Language> StoredLanguage();
    // Shows the game in `language` from now on and stores the choice.
    void SwitchLanguage(texts::Language language);
    void SwitchSound(bool state);
    // Stores the music switch; turning it on restarts the last track, off stops the music.
    void SwitchBgm(bool state);
    void SaveSettings();

  protected:
    void awake() override;
    void start() override;

  private:
    static engine::Handle<SettingsManager> instance;
};
