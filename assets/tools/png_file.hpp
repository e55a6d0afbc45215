#pragma once

#include <string>

#include "assets/image.hpp"

namespace assets::tools {

// Writes a picture as a PNG file; false (SDL_GetError tells why) when it cannot.
bool writePng(const std::string& path, const RgbaImage& image);

}  // namespace assets::tools
