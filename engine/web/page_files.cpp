/*
 * Asks the page's JavaScript whether the kept folder is mounted and starts its copies to
 * IndexedDB, with at most one copy running at a time.
 */
#include "engine/web/page_files.hpp"

#include <emscripten.h>

// (clang-format would break the JavaScript bodies.)
// clang-format off
EM_JS(int, colorballs_files_mounted, (), {
    return Module.colorballsFilesMounted ? 1 : 0;
});
EM_JS(void, colorballs_persist_files, (), {
    const files = Module.colorballsFiles || (Module.colorballsFiles = {});
    if (files.busy) {
        // Three calls during one copy set the same flag, so they lead to one more copy, not three.
        files.again = true;
        return;
    }
    files.busy = true;
    FS.syncfs(false, function done(error) {
        if (error) {
            console.warn("the kept files could not be stored: " + error);
        }
        if (files.again) {
            files.again = false;
            // busy stays true here, so a call during this second copy queues again.
            FS.syncfs(false, done);
        } else {
            files.busy = false;
        }
    });
});
// clang-format on

namespace engine::web {

std::optional<std::filesystem::path> pageFilesFolder() {
    if (colorballs_files_mounted() == 0) {
        return std::nullopt;
    }
    return std::filesystem::path("/kept");
}

void persistPageFiles() {
    if (colorballs_files_mounted() != 0) {
        colorballs_persist_files();
    }
}

}  // namespace engine::web
