#pragma once

#include "assets/image.hpp"

namespace assets {

// The game's own icon (window, launcher, package): four balls of four colours on a night-blue
// rounded square, the game's background and balls at any size.
RgbaImage makeAppIcon(int size);

// The same four balls on the background filling the whole square, inside its middle 60 %: the
// form of a "maskable" web app icon or a home-screen icon, which the system cuts into its own
// shape (a circle keeps everything within 80 % of the side).
RgbaImage makeFullBleedAppIcon(int size);

// The sizes of the hicolor icon theme the launcher icons are installed at.
inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

}  // namespace assets
