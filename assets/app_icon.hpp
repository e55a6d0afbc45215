#pragma once

#include "assets/image.hpp"

namespace assets {

// The game's own icon (window, launcher, package): four balls of four colours on a night-blue
// rounded square, the game's background and balls at any size.
RgbaImage makeAppIcon(int size);

// The sizes of the hicolor icon theme the launcher icons are installed at.
inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

}  // namespace assets
