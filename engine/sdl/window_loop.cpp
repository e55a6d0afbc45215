#include "engine/sdl/window_loop.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/frame_pacer.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/sdl_application.hpp"
#include "engine/visual_changes.hpp"

namespace engine::sdl {
namespace {

constexpr auto kMaxFrameDelta = std::chrono::microseconds(1'000'000 / 3);

// Shows what the frame redrew. Parts of the window are handed to the window system on their own
// (the software renderer draws into the window's own pixels, so that is all a present does).
void present(DesktopWindow& window, const SceneRenderer::Redrawn& redrawn) {
    if (redrawn.pixels <= 0) {
        return;
    }
    if (redrawn.whole) {
        SDL_RenderPresent(window.renderer());
        return;
    }
    SDL_RenderFlush(window.renderer());
    SDL_UpdateWindowSurfaceRects(window.window(), redrawn.rects.data(),
                                 static_cast<int>(redrawn.rects.size()));
}

}  // namespace

WindowLoopStats runWindowLoop(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                              SdlApplication& application) {
    using Clock = FramePacer::Clock;
    WindowLoopStats stats;
    FramePacer pacer(application.targetFrameRate());
    Clock::time_point previous = Clock::now();
    bool first = true;
    std::uint64_t drawnVersion = 0;

    while (true) {
        SDL_Event event;
        bool closeAsked = false;
        while (SDL_PollEvent(&event) != 0) {
            closeAsked = window.handleEvent(event, runtime.input()) || closeAsked;
        }
        if (closeAsked || quitSignalled()) {
            runtime.requestQuit();
        }
        if (runtime.quitRequested() || application.quitRequested()) {
            break;
        }

        const Clock::time_point now = Clock::now();
        const auto elapsed =
            std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(now - previous),
                       std::chrono::microseconds(0), kMaxFrameDelta);
        previous = now;
        runtime.step(first ? 0 : unitsFromMicroseconds(elapsed.count()));
        first = false;
        ++stats.frames;

        const bool redraw = window.takeRedrawRequest();
        if (redraw) {
            renderer.invalidate();
        }
        if (window.visible() &&
            (redraw || visualChangeCount() != drawnVersion || stats.draws == 0)) {
            drawnVersion = visualChangeCount();
            present(window, renderer.draw(runtime.scene(), window.view()));
            if (++stats.draws == 1) {
                logInfo("first frame on screen");
            }
        }
        if (runtime.quitRequested() || application.quitRequested()) {
            break;
        }
        pacer.setRate(application.targetFrameRate());
        FramePacer::sleepUntil(pacer.next(Clock::now()));
    }
    return stats;
}

}  // namespace engine::sdl
