#pragma once

#include <cstdint>
#include <vector>

namespace assets {

// A picture in straight (non-premultiplied) RGBA, 8 bits per channel, bytes in the order
// R, G, B, A, rows from the top. The layout matches SDL_PIXELFORMAT_RGBA32 on every platform.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    // The four channels of one pixel, as 0..255 values.
    struct Pixel {
        std::uint8_t r, g, b, a;
    };
    Pixel at(int x, int y) const {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

}  // namespace assets
