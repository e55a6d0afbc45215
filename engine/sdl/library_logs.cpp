#include "engine/sdl/library_logs.hpp"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/log.hpp"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine::sdl {
namespace {

void sdlLine(void*, int, SDL_LogPriority priority, const char* message) {
    const std::string text = std::string("SDL: ") + (message != nullptr ? message : "");
    if (priority >= SDL_LOG_PRIORITY_ERROR) {
        logError(text);
    } else if (priority == SDL_LOG_PRIORITY_WARN) {
        logWarning(text);
    } else {
        logInfo(text);
    }
}

// A browser has no ALSA to quieten.
#ifndef __EMSCRIPTEN__
// The shape of ALSA's error handler (snd_lib_error_handler_t in alsa/error.h).
void alsaLine(const char* file, int line, const char* function, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logInfo(std::string("ALSA: ") + (file != nullptr ? file : "?") + ":" + std::to_string(line) +
            " " + (function != nullptr ? function : "?") + ": " + text);
}

using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaHandler = int (*)(AlsaHandler);

// SDL loads ALSA itself when it opens sound; loading it first (the same library, so the same
// handler) lets its messages reach the log instead of stderr. Without ALSA there is nothing to do.
void routeAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    auto set = reinterpret_cast<SetAlsaHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) {
        set(&alsaLine);
    }
    // The library stays loaded for the process: SDL keeps using it, with our handler in it.
}

#endif

}  // namespace

void routeLibraryLogs() {
    static const bool routed = [] {
        SDL_LogSetOutputFunction(&sdlLine, nullptr);
#ifndef __EMSCRIPTEN__
        routeAlsa();
#endif
        return true;
    }();
    (void)routed;
}

}  // namespace engine::sdl
