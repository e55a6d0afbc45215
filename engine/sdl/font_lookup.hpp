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

// A regular-weight font that covers Korean: NanumGothic where Debian's fonts-nanum installs it,
// else whatever fontconfig finds, preferring NanumGothic, then NanumSquare, then what it ranks
// best for lang=ko. A system without any Korean font gives std::nullopt.
std::optional<FontFile> findKoreanFont();

}  // namespace engine::sdl
