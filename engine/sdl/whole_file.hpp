#pragma once

#include <functional>
#include <string>

namespace engine::sdl {

// Writes a file whole or not at all, so a reader never sees half of it: `write` fills a temporary
// file beside `path` and returns whether it could (logging why not), then the temporary takes the
// place of `path`. On failure the temporary is removed and false returned, the reason logged.
bool writeWholeFile(const std::string& path,
                    const std::function<bool(const std::string& temporary)>& write);

// Writes text to a file with writeWholeFile.
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace engine::sdl
