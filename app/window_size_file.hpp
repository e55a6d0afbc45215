#pragma once

#include <filesystem>
#include <optional>

#include "app/options.hpp"

namespace app {

// The window's size between runs, kept in a small text file ("width=540\nheight=960\n"):
// window.conf in the data folder given with --data-dir, otherwise in
// $XDG_CONFIG_HOME/colorballs (~/.config/colorballs). None when there is no home.
std::optional<std::filesystem::path> windowSizeFile(const std::optional<std::string>& dataDir);

// The remembered size; none when the file is missing, unreadable or out of the window limits.
std::optional<WindowSize> readWindowSize(const std::filesystem::path& file);

// Writes the size (replacing the file whole, so a crash never leaves half of it). Returns false,
// logged, when it cannot.
bool writeWindowSize(const std::filesystem::path& file, WindowSize size);

}  // namespace app
