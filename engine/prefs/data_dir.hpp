#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// The default data directory of an application named `appName`:
// $XDG_DATA_HOME/<appName> when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/<appName> (the home directory from the user database when HOME is unset).
// None when no home directory can be found.
std::optional<std::filesystem::path> defaultDataDir(std::string_view appName);

// The same for settings: $XDG_CONFIG_HOME/<appName>, else $HOME/.config/<appName>.
std::optional<std::filesystem::path> defaultConfigDir(std::string_view appName);

// The same for files that can be made again: $XDG_CACHE_HOME/<appName>, else
// $HOME/.cache/<appName>.
std::optional<std::filesystem::path> defaultCacheDir(std::string_view appName);

}  // namespace engine
