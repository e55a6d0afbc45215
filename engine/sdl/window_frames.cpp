/*
 * Does the work of a window's frame: gathers events, steps the engine and draws. gather() passes
 * events to the window along with the runtime's input, step() advances the runtime, and draw()
 * compares the visual change counter with the value last drawn to decide whether to render.
 */
#include "engine/sdl/window_frames.hpp"

#include <SDL.h>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/sdl_application.hpp"
#include "engine/visual_changes.hpp"

namespace engine::sdl {
namespace {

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
    // SDL may batch drawing commands, so they must be carried out before the changed rectangles
    // are shown.
    SDL_RenderFlush(window.renderer());
    SDL_UpdateWindowSurfaceRects(window.window(), redrawn.rects.data(),
                                 static_cast<int>(redrawn.rects.size()));
}

}  // namespace

WindowFrames::WindowFrames(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                           SdlApplication& application,
                           std::function<void(float)> outputScaleChanged)
    : runtime_(runtime),
      window_(window),
      renderer_(renderer),
      application_(application),
      outputScaleChanged_(std::move(outputScaleChanged)),
      outputScale_(window.view().scale()) {}

bool WindowFrames::gather() {
    SDL_Event event;
    bool closeAsked = false;
    while (SDL_PollEvent(&event) != 0) {
        // handleEvent() stands on the left so that it runs for every event; the other way round,
        // || would skip it after the first close request.
        closeAsked = window_.handleEvent(event, runtime_.input()) || closeAsked;
    }
    if (closeAsked || quitSignalled()) {
        runtime_.requestQuit();
    }
    return !quitting();
}

void WindowFrames::step(TimeUnits delta) {
    runtime_.step(delta);
    ++stats_.frames;
}

void WindowFrames::draw() {
    const bool redraw = window_.takeRedrawRequest();
    if (redraw) {
        renderer_.invalidate();
        // The callback runs before the change counter is read below, so changes it makes count
        // towards this draw.
        if (outputScaleChanged_ && window_.view().scale() != outputScale_) {
            outputScale_ = window_.view().scale();
            outputScaleChanged_(outputScale_);
        }
    }
    // The test for zero draws brings the first frame even when the counter still equals the
    // initial drawnVersion_ of 0.
    if (window_.visible() &&
        (redraw || visualChangeCount() != drawnVersion_ || stats_.draws == 0)) {
        // Read before drawing, so a change counted while drawing leaves the counter ahead and
        // brings another draw next time.
        drawnVersion_ = visualChangeCount();
        present(window_, renderer_.draw(runtime_.scene(), window_.view()));
        if (++stats_.draws == 1) {
            logInfo("first frame on screen");
        }
    }
}

bool WindowFrames::quitting() const {
    return runtime_.quitRequested() || application_.quitRequested();
}

}  // namespace engine::sdl
