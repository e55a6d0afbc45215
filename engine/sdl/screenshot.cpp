#include "engine/sdl/screenshot.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "engine/log.hpp"
#include "engine/sdl/sdl_handles.hpp"
#include "engine/sdl/whole_file.hpp"

namespace engine::sdl {

bool saveSurfacePng(SDL_Surface* surface, const std::string& path) {
    if (surface == nullptr) {
        logError("no picture to write to " + path);
        return false;
    }
    return writeWholeFile(path, [&](const std::string& temporary) {
        if (IMG_SavePNG(surface, temporary.c_str()) != 0) {
            logError("could not write " + path + ": " + SDL_GetError());
            return false;
        }
        return true;
    });
}

bool saveRendererPng(SDL_Renderer* renderer, const std::string& path) {
    int width = 0;
    int height = 0;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &width, &height) != 0 ||
        width <= 0 || height <= 0) {
        logError("could not read the screen for " + path + ": " + SDL_GetError());
        return false;
    }
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888));
    if (!surface) {
        logError("could not read the screen for " + path + ": " + SDL_GetError());
        return false;
    }
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels,
                             surface->pitch) != 0) {
        logError("could not read the screen for " + path + ": " + SDL_GetError());
        return false;
    }
    return saveSurfacePng(surface.get(), path);
}

}  // namespace engine::sdl
