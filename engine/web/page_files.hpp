#pragma once

#include <filesystem>
#include <optional>

namespace engine::web {

// The page's folder of files kept across visits: the page mounts it on the browser's IndexedDB
// and reads it back before the game starts; what the game writes there stays in memory until
// persistPageFiles() copies it back. None when the page could not mount it (IndexedDB refused,
// a private window): files written elsewhere last as long as the page.
std::optional<std::filesystem::path> pageFilesFolder();

// Copies the folder's changes to IndexedDB in the background (at once if no copy is under way,
// else after the one running); never waits.
void persistPageFiles();

}  // namespace engine::web
