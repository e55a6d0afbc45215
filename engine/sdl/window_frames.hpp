#pragma once

#include <cstdint>
#include <functional>

#include "engine/time.hpp"

namespace engine {
class Runtime;
}

namespace engine::sdl {

class DesktopWindow;
class SceneRenderer;
class SdlApplication;

struct WindowLoopStats {
    std::int64_t frames = 0;
    std::int64_t draws = 0;
};

// The work of one frame of a window, in three parts that a frame loop calls in order: gather
// the window's events, run engine frames, draw. The desktop's loop and the browser's share it.
class WindowFrames {
  public:
    // `outputScaleChanged` (optional) hears the output's new pixels per canvas unit after a
    // resize, so art can be made again for a larger window.
    WindowFrames(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                 SdlApplication& application, std::function<void(float)> outputScaleChanged = {});

    // Turns the window's pending events into input. False when the application is to quit (the
    // close button, SIGINT/SIGTERM, a quit asked for earlier): run no more frames.
    bool gather();
    // Runs one engine frame that lasted `delta`.
    void step(TimeUnits delta);
    // Draws when the engine's visual change counter moved, the window needs it (a resize or an
    // exposure: everything is redrawn) or nothing was drawn yet; only what changed is redrawn.
    void draw();
    // Whether the application asked to quit.
    bool quitting() const;

    const WindowLoopStats& stats() const { return stats_; }
    Runtime& runtime() { return runtime_; }

  private:
    Runtime& runtime_;
    DesktopWindow& window_;
    SceneRenderer& renderer_;
    SdlApplication& application_;
    std::function<void(float)> outputScaleChanged_;
    WindowLoopStats stats_;
    std::uint64_t drawnVersion_ = 0;
    float outputScale_;
};

}  // namespace engine::sdl
