/*
 * Hooks the toggle in start and passes each change of value on to AudioManager, which applies the
 * sound switch.
 */
#include "audio/toggle_sound.hpp"

#include "audio/audio_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/toggle.hpp"

void ToggleSound::start() {
    toggle_ = getComponent<engine::Toggle>();
    if (engine::Toggle* toggle = toggle_.get()) {
        // The listener holds a handle, so a change after this component is gone does nothing.
        toggle->onValueChanged().add([hook = engine::Handle<ToggleSound>(this)](bool value) {
            if (ToggleSound* h = hook.get()) {
                h->OnClickSound(value);
            }
        });
    }
}

void ToggleSound::OnClickSound(bool value) {
    (void)value;
    if (sound_type_ == UISoundType::click) {
        AudioManager::Instance().PlayUiSound(UISoundType::click);
    }
}
