#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// Where the game keeps its data: `requested` (--data-dir) when given, otherwise
// $XDG_DATA_HOME/colorballs, or ~/.local/share/colorballs. None when no home can be found.
std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& requested);

// Makes `dataDir` (created with owner-only access when missing) the home of the game's stored
// preferences and installs their store for the game to read. Returns false, logged, when the
// directory cannot be made; the game then runs with preferences kept in memory.
bool openPreferences(const std::filesystem::path& dataDir);

// Writes the stored preferences out: the last step of the quit path, after every component was
// told that the application quits.
void savePreferences();

}  // namespace app
