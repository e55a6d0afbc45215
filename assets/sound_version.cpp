/*
 * Hands callers the value of COLORBALLS_SOUND_VERSION as an unsigned 32-bit number.
 */
#include "assets/pcm.hpp"

namespace assets {

std::uint32_t soundVersion() {
    return COLORBALLS_SOUND_VERSION;
}

}  // namespace assets
