#pragma once

#include <vector>

#include "assets/catalog.hpp"

namespace assets::tools {

// All pictures side by side in rows on the game's background gradient, to judge them together.
RgbaImage contactSheet(const std::vector<NamedImage>& pictures, int width);

}  // namespace assets::tools
