#pragma once

// The stored keys of the mode being played (a mode's number, common/modes.hpp) and of the mode
// of the last game left for the menu (shown on the continue panel). Each mode's own keys are in
// its row of the mode table.
namespace mode_keys {
inline constexpr const char* kCurrentMode = "current_level_mode";
inline constexpr const char* kPreviousMode = "previous_level_mode";
}  // namespace mode_keys
