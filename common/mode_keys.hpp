#pragma once

#include <array>

// The stored keys of the mode being played (GameMode, 0 to 3) and of the mode of the last game
// left for the menu (shown on the continue panel).
namespace mode_keys {
inline constexpr const char* kCurrentMode = "current_level_mode";
inline constexpr const char* kPreviousMode = "previous_level_mode";
// The name of each GameMode (0 to 3): the key of its best score and of its ranking.
inline constexpr std::array<const char*, 4> kModeNames = {"Easy", "Normal", "Hard", "Time"};
}  // namespace mode_keys
