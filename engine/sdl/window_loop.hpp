#pragma once

#include "engine/sdl/window_frames.hpp"

namespace engine::sdl {

// Runs the frame loop in real time until the application quits: by the window's close button,
// SIGINT/SIGTERM, or Application::quit. Each frame gathers the window's events, runs one engine
// frame with the real elapsed time (at most 1/3 s, so a stall does not leap the game ahead), and
// draws only when something visible changed (see WindowFrames). Between frames it sleeps until
// the next tick of the target frame rate: an idle screen costs next to nothing. The caller then
// runs the quit path (Runtime::shutdown, saving preferences).
WindowLoopStats runWindowLoop(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                              SdlApplication& application);

}  // namespace engine::sdl
