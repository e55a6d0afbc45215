#include "engine/sdl/sdl_context.hpp"

#include <SDL.h>

#include <string>

#include "engine/log.hpp"
#include "engine/sdl/library_logs.hpp"

namespace engine::sdl {

SdlContext::SdlContext(std::uint32_t subsystems, const char* windowClass) {
    routeLibraryLogs();
    if (windowClass != nullptr) {
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass, 0);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The software renderer keeps memory and start-up small; a GPU path would load a driver
    // stack many times the size of the game.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    ok_ = SDL_Init(subsystems) == 0;
    if (!ok_) {
        logError(std::string("SDL could not start: ") + SDL_GetError());
    }
}

SdlContext::~SdlContext() {
    SDL_Quit();
}

}  // namespace engine::sdl
