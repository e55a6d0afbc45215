#pragma once

#include <array>

namespace engine::sdl {

// One axis of a stretched picture drawn at its full size from its stored pixels: the stored
// pixels [src, src + srcSize) cover the full ones [dst, dst + dstSize). Each span is either a
// one-to-one copy or a single stored pixel repeated, so it can be cut anywhere exactly.
struct SliceSpan {
    int src = 0;
    int srcSize = 0;
    int dst = 0;
    int dstSize = 0;
};

struct SliceSpans {
    std::array<SliceSpan, 3> spans{};
    int count = 0;
};

// The spans of an axis `full` pixels long stored as `stored` (at most `full`): the pixels before
// the middle one, the middle one (stored / 2) as often as the full length needs, the rest. An
// axis that is not stretched is one span.
inline SliceSpans sliceSpans(int full, int stored) {
    SliceSpans out;
    if (stored <= 0 || full < stored) {
        return out;
    }
    if (full == stored) {
        out.spans[0] = {0, stored, 0, full};
        out.count = 1;
        return out;
    }
    const int middle = stored / 2;
    const int extra = full - stored;
    auto add = [&out](SliceSpan s) {
        if (s.srcSize > 0) {
            out.spans[static_cast<std::size_t>(out.count++)] = s;
        }
    };
    add({0, middle, 0, middle});
    add({middle, 1, middle, extra + 1});
    add({middle + 1, stored - middle - 1, middle + extra + 1, stored - middle - 1});
    return out;
}

}  // namespace engine::sdl
