/*
 * Keeps the sound, music and language choices in the guarded prefs. At start the stored sound and
 * music values are loaded first and then pushed into the toggles; a later switch runs the other
 * way, from toggle to field to store, and ends with a save. The language has no field here and
 * goes straight to and from the store. Instance() needs awake() to have run, since that sets the
 * handle it checks.
 */
#include "persistence/settings_manager.hpp"

#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
#include "engine/toggle.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/persistence_links.hpp"

engine::Handle<SettingsManager> SettingsManager::instance;

namespace {
constexpr const char* kSoundKey = "SoundEnabled";
constexpr const char* kBgmKey = "BgmEnabled";
constexpr const char* kLanguageKey = "Language";

// The switch's own state; the value reported with a change is not trusted. Without a switch in
// the scene the reported value is all there is.
bool switchState(const engine::Handle<engine::Toggle>& toggle, bool reported) {
    const engine::Toggle* t = toggle.get();
    return t != nullptr ? t->isOn() : reported;
}
}  // namespace

SettingsManager& SettingsManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::SettingsManager);
}

void SettingsManager::awake() {
    instance = this;
}

void SettingsManager::start() {
    Init();
    if (engine::Toggle* sound = toggle_sound_.get()) {
        sound->setIsOn(sound_enabled_);
    }
    if (engine::Toggle* bgm = toggle_bgm_.get()) {
        bgm->setIsOn(bgm_enabled_);
    }
}

void SettingsManager::Init() {
    // With 1 as the default, a missing or altered entry reads as on; a validly stored number other
    // than 1 reads as off.
    sound_enabled_ = GuardedPrefs::GetInt(kSoundKey, 1) == 1;
    bgm_enabled_ = GuardedPrefs::GetInt(kBgmKey, 1) == 1;
}

void SettingsManager::SwitchSound(bool state) {
    sound_enabled_ = switchState(toggle_sound_, state);
    GuardedPrefs::SetInt(kSoundKey, sound_enabled_ ? 1 : 0);
    SaveSettings();
}

void SettingsManager::SwitchBgm(bool state) {
    const bool was = bgm_enabled_;
    bgm_enabled_ = switchState(toggle_bgm_, state);
    GuardedPrefs::SetInt(kBgmKey, bgm_enabled_ ? 1 : 0);
    // A repeated report, such as on while already on, must not restart the track.
    if (bgm_enabled_ != was) {
        persistenceLinks().musicSwitched(bgm_enabled_);
    }
    SaveSettings();
}

std::optional<texts::Language> SettingsManager::StoredLanguage() {
    const std::int32_t stored = GuardedPrefs::GetInt(kLanguageKey, -1);
    // Matching against the list instead of casting turns a number that no language has into
    // nullopt.
    for (const texts::Language language : texts::kLanguages) {
        if (static_cast<std::int32_t>(language) == stored) {
            return language;
        }
    }
    return std::nullopt;
}

void SettingsManager::SwitchLanguage(texts::Language language) {
    texts::setCurrent(language);
    GuardedPrefs::SetInt(kLanguageKey, static_cast<std::int32_t>(language));
    SaveSettings();
}

void SettingsManager::SaveSettings() {
    GuardedPrefs::Save();
}
