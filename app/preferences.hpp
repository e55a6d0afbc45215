#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// Where the game keeps its data: `requested` (--data-dir) when given, otherwise
// $XDG_DATA_HOME/colorballs, or ~/.local/share/colorballs. None when no home can be found.
std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& requested);

// Installs the preference store of `dataDir` (created owner-only when missing) as the one the
// game reads through engine::prefs(), and the score store of the rankings in the same file. Returns
// false when it could not be opened on disk; the store then logs why and keeps the values in
// memory, so the game still runs.
bool openPreferences(const std::filesystem::path& dataDir);

}  // namespace app
