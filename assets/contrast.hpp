#pragma once

#include "assets/color.hpp"

namespace assets {

// Relative luminance of an sRGB colour (0 black, 1 white), ignoring opacity.
float relativeLuminance(Color c);

// The contrast ratio of two colours, 1 (same) to 21 (black on white).
float contrastRatio(Color a, Color b);

// A deep tone of a colour, used for marks and symbols drawn on light colours.
Color darkMark(Color base);

}  // namespace assets
