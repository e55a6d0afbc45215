#include <filesystem>
#include <system_error>

#include "engine/log.hpp"
#include "engine/sdl/font_lookup.hpp"

namespace engine::sdl {

// The page ships one font, packed into its data file at this path (see app/CMakeLists.txt).
std::optional<FontFile> findKoreanFont() {
    FontFile font;
    font.path = COLORBALLS_WEB_FONT;
    font.family = "NanumGothic";
    std::error_code error;
    if (!std::filesystem::is_regular_file(font.path, error)) {
        logError("the page's font " + font.path + " is missing; text will not be drawn");
        return std::nullopt;
    }
    return font;
}

}  // namespace engine::sdl
