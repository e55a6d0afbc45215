/*
 * Wraps the picture's own pixels in an SDL surface, without copying them, and lets SDL_image save
 * that surface.
 */
#include "assets/tools/png_file.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace assets::tools {

bool writePng(const std::string& path, const RgbaImage& image) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    // Frees only the surface; the pixels still belong to image.
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace assets::tools
