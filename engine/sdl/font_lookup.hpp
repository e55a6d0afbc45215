#pragma once

#include <optional>
#include <string>

namespace engine::sdl {

// A font file found on the system.
struct FontFile {
    std::string path;
    int faceIndex = 0;  // the face inside a collection file
    std::string family;
};

// Asks fontconfig for a regular-weight font that covers Korean, preferring NanumGothic, then
// NanumSquare, then whatever fontconfig ranks best for lang=ko. No path is assumed: a system
// without any Korean font gives std::nullopt.
std::optional<FontFile> findKoreanFont();

}  // namespace engine::sdl
