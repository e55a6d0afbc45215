/*
 * Saves an SDL surface, or the pixels read back from a renderer, as a PNG. saveRendererPng()
 * copies the output into a surface of its own and passes it to saveSurfacePng(), which gets the
 * writer from a library loaded at run time and runs it inside writeWholeFile(), on the temporary
 * path that function supplies.
 */
#include "engine/sdl/screenshot.hpp"

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/log.hpp"
#include "engine/sdl/sdl_handles.hpp"
#include "engine/sdl/whole_file.hpp"

namespace engine::sdl {
namespace {

// SDL2_image's PNG writer, loaded the first time a picture is written: linked in, it and the
// image libraries it brings would be mapped into every start of the game for a few screenshots.
using SavePng = int (*)(SDL_Surface*, const char*);

// The static is set once, on the first call, and a failure is kept as well: later calls get the
// same null without another load attempt or log line.
SavePng pngWriter() {
    static const SavePng writer = [] {
        void* library = SDL_LoadObject("libSDL2_image-2.0.so.0");
        if (library == nullptr) {
            logError(std::string("no PNG writer (SDL2_image): ") + SDL_GetError());
            return SavePng{nullptr};
        }
        // Kept loaded for the rest of the run.
        auto* function = reinterpret_cast<SavePng>(SDL_LoadFunction(library, "IMG_SavePNG"));
        if (function == nullptr) {
            logError(std::string("no PNG writer in SDL2_image: ") + SDL_GetError());
        }
        return function;
    }();
    return writer;
}

}  // namespace

bool saveSurfacePng(SDL_Surface* surface, const std::string& path) {
    if (surface == nullptr) {
        logError("no picture to write to " + path);
        return false;
    }
    const SavePng savePng = pngWriter();
    if (savePng == nullptr) {
        return false;
    }
    return writeWholeFile(path, [&](const std::string& temporary) {
        if (savePng(surface, temporary.c_str()) != 0) {
            // Names the final path, since the temporary one would mean nothing to whoever reads
            // the log.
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
    // The surface has the same 32-bit format as the read below asks for, so the pixels land in it
    // without conversion, row by row at its own pitch.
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
