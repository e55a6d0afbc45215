#pragma once

#include "assets/image.hpp"

namespace assets::tools {

// A still of a game screen on a 1080 by 1920 canvas: background, top bar icons, the board
// well and a full board of random balls, to judge how the pictures look together.
RgbaImage gamePreview(int colorCount);

}  // namespace assets::tools
