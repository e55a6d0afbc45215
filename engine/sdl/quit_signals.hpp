#pragma once

#include <thread>

namespace engine::sdl {

// SIGINT and SIGTERM end the program through its normal quit path: the handlers only note the
// signal, and the frame loop, which checks quitSignalled() every frame, quits as if the window
// were closed. A second signal of either kind ends the process at once, for a hung program.
void installQuitSignalHandlers();
bool quitSignalled();
// For tests: forget an earlier signal.
void resetQuitSignal();

// While one exists, a noted quit signal also pushes an SDL_QUIT event (from a thread of its own
// that sleeps until the handler writes to a pipe), so a window loop asleep in SDL's event wait
// wakes at once instead of looking at quitSignalled() every so often. SDL's events must be
// started.
class QuitSignalWakeup {
  public:
    QuitSignalWakeup();
    ~QuitSignalWakeup();
    QuitSignalWakeup(const QuitSignalWakeup&) = delete;
    QuitSignalWakeup& operator=(const QuitSignalWakeup&) = delete;

  private:
    std::thread thread_;
};

}  // namespace engine::sdl
