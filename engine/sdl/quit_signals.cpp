#include "engine/sdl/quit_signals.hpp"

#include <unistd.h>

#include <csignal>

namespace engine::sdl {
namespace {

volatile std::sig_atomic_t gSignalled = 0;

extern "C" void onQuitSignal(int signal) {
    if (gSignalled != 0) {
        _exit(128 + signal);
    }
    gSignalled = 1;
}

}  // namespace

void installQuitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool quitSignalled() {
    return gSignalled != 0;
}

void resetQuitSignal() {
    gSignalled = 0;
}

}  // namespace engine::sdl
