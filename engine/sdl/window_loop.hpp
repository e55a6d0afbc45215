#pragma once

#include <functional>

#include "engine/sdl/window_frames.hpp"

namespace engine::sdl {

// Runs the frame loop in real time until the application quits: by the window's close button,
// SIGINT/SIGTERM, or Application::quit. Each frame gathers the window's events, runs one engine
// frame with the real elapsed time (at most 1/3 s, so a stall does not leap the game ahead), and
// draws only when something visible changed (see WindowFrames). Between
// frames it sleeps until the next tick of the target frame rate. When nothing runs
// (Runtime::nextDue is later than now) it sleeps until an event (input, exposure, a finished
// asset) or that due time instead, and the frame after the sleep is as long as the sleep. The
// caller then runs the quit path (Runtime::shutdown, saving preferences).
// `outputScaleChanged` (optional) hears the output's new pixels per canvas unit after a resize,
// so art can be made again for a larger window.
WindowLoopStats runWindowLoop(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                              SdlApplication& application,
                              const std::function<void(float)>& outputScaleChanged = {});

}  // namespace engine::sdl
