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

}  // namespace engine::sdl
