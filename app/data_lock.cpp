/*
 * Tries to lock the data directory and turns the outcome into what the caller needs: a lock to
 * keep, a refusal, or neither. A refusal is reported to the player, while other trouble goes to
 * the log and leaves the run free to go on.
 */
#include "app/data_lock.hpp"

#include <cstdio>
#include <string>

#include "common/texts.hpp"
#include "engine/log.hpp"
#include "engine/sdl/message_box.hpp"

namespace app {

DataLock lockDataDir(const std::filesystem::path& dataDir, bool windowed) {
    engine::DataDirLock::Result taken = engine::DataDirLock::acquire(dataDir);
    DataLock result;
    switch (taken.status) {
        case engine::DataDirLock::Status::Locked:
            // Ownership passes to the caller through the result; a lock that was taken can still
            // come with a message, logged below.
            result.lock = std::move(taken.lock);
            if (!taken.error.empty()) {
                engine::logWarning(taken.error);
            }
            break;
        case engine::DataDirLock::Status::HeldElsewhere: {
            // Two copies on one directory would overwrite each other's saved game and scores.
            result.refused = true;
            // With process id 1234 this gives " (process 1234)"; without an id it stays empty.
            const std::string owner =
                taken.ownerPid ? " (process " + std::to_string(*taken.ownerPid) + ")" : "";
            std::fprintf(stderr,
                         "colorballs: the game is already running on the data directory %s%s; "
                         "close it before starting another copy\n",
                         dataDir.c_str(), owner.c_str());
            if (windowed) {
                engine::sdl::showErrorMessageBox(texts::get(TextKey::GameTitle),
                                                 texts::get(TextKey::AlreadyRunning));
            }
            break;
        }
        case engine::DataDirLock::Status::Failed:
            // The result keeps its defaults, no lock and no refusal.
            engine::logWarning("cannot lock the data directory (" + taken.error +
                               "); another copy of the game could use it at the same time");
            break;
    }
    return result;
}

}  // namespace app
