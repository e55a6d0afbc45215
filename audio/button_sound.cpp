/*
 * Hooks the button in start and passes each click on to AudioManager, which applies the sound
 * switch.
 */
#include "audio/button_sound.hpp"

#include "audio/audio_manager.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"

void ButtonSound::start() {
    button_ = getComponent<engine::Button>();
    if (engine::Button* button = button_.get()) {
        // The listener holds a handle, so a click after this component is gone does nothing.
        button->onClick().add([hook = engine::Handle<ButtonSound>(this)] {
            if (ButtonSound* h = hook.get()) {
                h->OnClickSound();
            }
        });
    }
}

void ButtonSound::OnClickSound() {
    if (sound_type_ == UISoundType::click) {
        AudioManager::Instance().PlayUiSound(UISoundType::click);
    }
}
