#pragma once

#include <string_view>

// The message each raising accessor gives when no live instance is registered. Each text is
// exact: the two "not yet assigned !" forms keep their blank before the exclamation mark.
namespace instance_messages {
inline constexpr std::string_view AudioManager = "AudioManager was not yet assigned !";
inline constexpr std::string_view ButtonsController = "ButtonsController was not assigned!";
inline constexpr std::string_view CanvasController = "CanvasController was not assigned!";
inline constexpr std::string_view ColoredBallManager = "ColoredBallManager was not assigned!";
inline constexpr std::string_view GameModeManager = "GameModeManager was not assigned!";
inline constexpr std::string_view GameOverScript = "GameOverScript was not assigned!";
inline constexpr std::string_view GooglePlayGameServices =
    "GooglePlayGameServices was not assigned!";
inline constexpr std::string_view LimitManager = "LimitManager was not assigned!";
inline constexpr std::string_view MiddlePanelManager = "MiddlePanelManager was not assigned!";
inline constexpr std::string_view ScoreManager = "ScoreManager was not assigned!";
inline constexpr std::string_view SettingsManager = "SettingsManager was not yet assigned !";
}  // namespace instance_messages
