#pragma once

#include "assets/image.hpp"

namespace assets {

inline constexpr int kModeCount = 4;
inline constexpr int kBadgeSize = 192;

// The picture of a mode for the continue panel, by `GameMode` value: 0 Easy, 1 Normal, 2 Hard,
// 3 Time. A rounded square in the mode's colour with one, two or three stars (or a stopwatch)
// over a row of the balls in play. A value out of range gives an empty picture.
RgbaImage makeModeBadge(int mode, int size = kBadgeSize);

}  // namespace assets
