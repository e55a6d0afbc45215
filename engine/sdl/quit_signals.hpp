#pragma once

namespace engine::sdl {

// SIGINT and SIGTERM end the program through its normal quit path: the handlers only note the
// signal, and the frame loop, which checks quitSignalled() every frame, quits as if the window
// were closed. A second signal of either kind ends the process at once, for a hung program.
void installQuitSignalHandlers();
bool quitSignalled();
// For tests: forget an earlier signal.
void resetQuitSignal();

}  // namespace engine::sdl
