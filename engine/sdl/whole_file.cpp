/*
 * Replaces a file by filling a temporary one and renaming it over the target. writeTextFile()
 * gives writeWholeFile() a callback that writes the text and reports whether that worked.
 */
#include "engine/sdl/whole_file.hpp"

#include <cstdio>
#include <fstream>

#include "engine/log.hpp"

namespace engine::sdl {

bool writeWholeFile(const std::string& path,
                    const std::function<bool(const std::string& temporary)>& write) {
    const std::string temporary = path + ".tmp";
    if (!write(temporary)) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        logError("could not write " + path + ": rename failed");
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    return writeWholeFile(path, [&](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushed before the check, so errors that appear only when buffered data is written are
        // caught. A failed open shows in the same check.
        out.flush();
        if (!out) {
            logError("could not write " + path);
            return false;
        }
        return true;
    });
}

}  // namespace engine::sdl
