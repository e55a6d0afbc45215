#pragma once

#include <filesystem>
#include <memory>

#include "engine/prefs/data_dir_lock.hpp"

namespace app {

// The data directory's lock for one run of the game.
struct DataLock {
    // Another copy of the game runs on the directory: this run must not start.
    bool refused = false;
    // Held for the run; null when refused, or when the lock could not be taken for another
    // reason (logged; the run goes on, as the store does without its directory).
    std::unique_ptr<engine::DataDirLock> lock;
};

// Takes the lock of `dataDir`. When another copy holds it, says so on standard error and, for a
// window run (`windowed`), in a message box.
DataLock lockDataDir(const std::filesystem::path& dataDir, bool windowed);

}  // namespace app
