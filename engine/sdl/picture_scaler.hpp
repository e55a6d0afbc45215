#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine::sdl {

// Resizes a straight-alpha RGBA picture (rows from the top, 4 bytes per pixel) to dstWidth x
// dstHeight. Each output pixel averages the source area it covers (smooth when shrinking,
// bilinear-like when growing), weighted by alpha so that transparent pixels lend no colour to
// the edges. Returns an empty vector for empty sizes or a buffer that does not match them.
std::vector<std::uint8_t> resizeRgba(const std::vector<std::uint8_t>& src, int srcWidth,
                                     int srcHeight, int dstWidth, int dstHeight);

// The same resize a row at a time, without a picture-sized buffer in between: `sourceRow(y)`
// gives source row y (srcWidth * 4 bytes, valid until the next call), asked for in increasing
// order; `row(y, pixels)` receives output row y (dstWidth * 4 bytes, valid during the call), from
// the top. False, and nothing done, for empty sizes.
bool resizeRgbaRows(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                    const std::function<const std::uint8_t*(int)>& sourceRow,
                    const std::function<void(int, const std::uint8_t*)>& row);

// A part of an output picture, in its pixels.
struct PixelArea {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The part `area` of that resize alone, each pixel exactly as the whole resize makes it:
// `row(y, pixels)` receives rows area.y .. area.y + area.h - 1, area.w pixels each from column
// area.x; `sourceRow` is asked only for the source rows that part needs, in increasing order.
// False, and nothing done, for empty sizes or an area not inside the output.
bool resizeRgbaArea(int srcWidth, int srcHeight, int dstWidth, int dstHeight, PixelArea area,
                    const std::function<const std::uint8_t*(int)>& sourceRow,
                    const std::function<void(int, const std::uint8_t*)>& row);

}  // namespace engine::sdl
