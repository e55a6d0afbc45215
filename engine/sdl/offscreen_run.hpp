#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/sdl/canvas_view.hpp"
#include "engine/sdl/sdl_handles.hpp"

namespace engine {
class Runtime;
}

namespace engine::sdl {

class SceneRenderer;
class ScriptedInput;

// A drawing target without a window: a plain pixel surface with SDL's software renderer, the
// size a default window would have. Needs no display and no video driver.
class OffscreenTarget {
  public:
    // nullptr (logged) when the surface or renderer cannot be made.
    static std::unique_ptr<OffscreenTarget> create(int width, int height);

    struct Private {};
    OffscreenTarget(Private, SurfacePtr surface, RendererPtr renderer, CanvasView view);

    SDL_Renderer* renderer() const { return renderer_.get(); }
    const CanvasView& view() const { return view_; }

  private:
    SurfacePtr surface_;
    RendererPtr renderer_;
    CanvasView view_;
};

struct OffscreenRunOptions {
    int frames = 1;
    std::optional<std::string> screenshotPath;
    std::optional<std::string> dumpPath;
    ScriptedInput* script = nullptr;  // may be null
    // Called before each frame, after the assets are finished: waits for what the frame needs
    // from outside the process (answers of network requests under way), so that offscreen
    // frames are the same however fast those answers come. Optional.
    std::function<void()> awaitOutside;
};

struct OffscreenRunResult {
    bool ok = true;  // false when an output could not be written
    std::int64_t framesRun = 0;
    std::int64_t lastFrame = -1;  // index of the last frame run (the first is 0)
    bool quitEarly = false;       // the script or the application quit before the end
};

// Runs up to `frames` frames at fixed 1/30 s steps as fast as possible (waiting only for the
// assets and for awaitOutside), feeding the script's events, then writes the screenshot of the last
// frame and the scene dump, if asked. Stops early when the script quits, the application quits or a
// quit signal arrives. The caller runs the quit path afterwards.
OffscreenRunResult runOffscreen(Runtime& runtime, OffscreenTarget& target, SceneRenderer& renderer,
                                const OffscreenRunOptions& options);

}  // namespace engine::sdl
