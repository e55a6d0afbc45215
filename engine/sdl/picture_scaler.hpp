#pragma once

#include <cstdint>
#include <vector>

namespace engine::sdl {

// Resizes a straight-alpha RGBA picture (rows from the top, 4 bytes per pixel) to dstWidth x
// dstHeight. Each output pixel averages the source area it covers (smooth when shrinking,
// bilinear-like when growing), weighted by alpha so that transparent pixels lend no colour to
// the edges. Returns an empty vector for empty sizes or a buffer that does not match them.
std::vector<std::uint8_t> resizeRgba(const std::vector<std::uint8_t>& src, int srcWidth,
                                     int srcHeight, int dstWidth, int dstHeight);

}  // namespace engine::sdl
