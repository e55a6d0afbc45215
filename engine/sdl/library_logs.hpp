#pragma once

namespace engine::sdl {

// Sends what SDL and ALSA would print on their own into the engine's log, at the information
// level for ALSA's (its lines about a missing sound card are noise to a player; SDL reports the
// failure that matters) and at SDL's own priorities for SDL's. Call before SDL starts; calling
// again does nothing.
void routeLibraryLogs();

}  // namespace engine::sdl
