#pragma once

#include "assets/image.hpp"
#include "common/modes.hpp"

namespace assets {

inline constexpr int kBadgeSize = 192;

// The picture of a mode for the menu and the continue panel: a rounded square in the mode's
// colour with its stars (or a stopwatch) over a row of the balls in play.
RgbaImage makeModeBadge(const modes::ModeInfo& mode, int size = kBadgeSize);
// The same by the mode's number; a number no mode has gives an empty picture.
RgbaImage makeModeBadge(int mode, int size = kBadgeSize);

}  // namespace assets
