#include "engine/sdl/sdl_context.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/log.hpp"
#include "engine/sdl/library_logs.hpp"

namespace engine::sdl {
namespace {

// Xlib's input method reads and parses the locale's whole compose table (thousands of lines)
// when SDL opens it, a good part of SDL's start-up. The game takes keys, never typed text, so
// while SDL starts the table is an empty file; the variable is put back for anything the game
// starts later. A table the player chose through XCOMPOSEFILE is left alone.
class WithoutComposeTable {
  public:
    WithoutComposeTable() : set_(std::getenv("XCOMPOSEFILE") == nullptr) {
        if (set_) {
            setenv("XCOMPOSEFILE", "/dev/null", 0);
        }
    }
    ~WithoutComposeTable() {
        if (set_) {
            unsetenv("XCOMPOSEFILE");
        }
    }
    WithoutComposeTable(const WithoutComposeTable&) = delete;
    WithoutComposeTable& operator=(const WithoutComposeTable&) = delete;

  private:
    bool set_;
};

}  // namespace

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
    {
        const WithoutComposeTable compose;
        ok_ = SDL_Init(subsystems) == 0;
    }
    if (!ok_) {
        logError(std::string("SDL could not start: ") + SDL_GetError());
    }
}

SdlContext::~SdlContext() {
    SDL_Quit();
}

}  // namespace engine::sdl
