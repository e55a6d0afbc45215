#pragma once

#include <cstdint>

namespace engine::sdl {

// A number no other texture made in this process has, so that what a texture shows can be
// recognised from frame to frame even when SDL hands out a freed texture's address again.
inline std::uint64_t nextTextureId() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace engine::sdl
