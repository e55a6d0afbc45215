#include "engine/sdl/quit_signals.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace engine::sdl {
namespace {

volatile std::sig_atomic_t gSignalled = 0;
// The pipe's ends, made with the first QuitSignalWakeup and kept for the process' life, so the
// handler never writes to a descriptor that was closed and reused.
int gWakeRead = -1;
volatile std::sig_atomic_t gWakeWrite = -1;

constexpr char kSignal = 's';
constexpr char kStop = 'x';

extern "C" void onQuitSignal(int signal) {
    if (gSignalled != 0) {
        _exit(128 + signal);
    }
    gSignalled = 1;
    if (const int fd = gWakeWrite; fd >= 0) {
        const int saved = errno;
        const char byte = kSignal;
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
        errno = saved;
    }
}

bool makePipe() {
    if (gWakeRead >= 0) {
        return true;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    fcntl(fds[1], F_SETFL, O_NONBLOCK);  // a full pipe never blocks the handler
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
    return true;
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

QuitSignalWakeup::QuitSignalWakeup() {
    if (!makePipe()) {
        return;  // the loop's occasional look at quitSignalled() still ends it
    }
    thread_ = std::thread([] {
        char byte = 0;
        while (true) {
            const ssize_t got = read(gWakeRead, &byte, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0 || byte == kStop) {
                return;
            }
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
}

QuitSignalWakeup::~QuitSignalWakeup() {
    if (thread_.joinable()) {
        const char byte = kStop;
        while (write(gWakeWrite, &byte, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
}

}  // namespace engine::sdl
