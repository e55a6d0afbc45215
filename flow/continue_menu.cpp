/*
 * Uses the stored mode as an index into the pictures; GameModeManager stores it on returning to
 * the menu.
 */
#include "flow/continue_menu.hpp"

#include "common/mode_keys.hpp"
#include "common/modes.hpp"
#include "engine/image.hpp"
#include "persistence/guarded_prefs.hpp"

void ContinueMenu::onEnable() {
    SetContinueLevel(GuardedPrefs::GetInt(mode_keys::kPreviousMode, modes::kDefaultMode));
}

void ContinueMenu::SetContinueLevel(std::int32_t level) {
    engine::Image* image = img_.get();
    // Negative levels are refused before the cast would make them huge.
    if (image == nullptr || level < 0 || static_cast<std::size_t>(level) >= level_sprites_.size()) {
        return;
    }
    image->setPicture(level_sprites_[static_cast<std::size_t>(level)]);
}
