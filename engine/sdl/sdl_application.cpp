/*
 * Checks a requested frame rate against its limits and passes the screen sleep choice to a
 * listener and to SDL's screen saver switch.
 */
#include "engine/sdl/sdl_application.hpp"

#include <SDL.h>

namespace engine::sdl {

void SdlApplication::setTargetFrameRate(int framesPerSecond) {
    frameRate_ = framesPerSecond >= kMinFrameRate && framesPerSecond <= kMaxFrameRate
                     ? framesPerSecond
                     : kDefaultFrameRate;
}

void SdlApplication::setScreenSleepAllowed(bool allowed) {
    sleepAllowed_ = allowed;
    // Comes before the video check, so the listener hears the choice in offscreen runs too.
    if (sleepListener_) {
        sleepListener_(allowed);
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;  // offscreen runs have no screen to keep awake
    }
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

}  // namespace engine::sdl
