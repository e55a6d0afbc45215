#pragma once

#include <filesystem>
#include <string>

// File-system steps around the preference database.
namespace engine::prefs_files {

// Creates the directory (owner-only) when it is missing; false with a reason otherwise.
bool ensureDirectory(const std::filesystem::path& dir, std::string& error);

// Creates the file with mode 0600, or takes group and other access away from an existing one.
// Returns why a missing file could not be made (empty when it exists now).
std::string ensureOwnerOnlyFile(const std::filesystem::path& path);

// Renames the file with a ".damaged-<time>" suffix, and any journal, log or log index beside it
// to the new name with their own suffix ("-wal"), so that they still open as one database;
// returns the new name, or empty when it could not be renamed. A file that is gone has
// the files beside it renamed all the same (they would otherwise be read as part of the next
// file of that name), and the name it would have had is returned.
std::filesystem::path moveAside(const std::filesystem::path& path);

}  // namespace engine::prefs_files
