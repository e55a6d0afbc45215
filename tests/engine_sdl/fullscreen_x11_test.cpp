// The full-screen switch in a real X window, on a virtual display (Xvfb, no window manager).
// Skipped where Xvfb is not installed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/input.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/sdl_context.hpp"

// POSIX leaves this declaration to the program. It is passed to `posix_spawnp` so that the server
// inherits the test's environment.
extern char** environ;

namespace engine::sdl {
namespace {

// Used both to start the server and as the expected full-screen size. The screen is wider than
// tall, which forces side bars around a portrait canvas.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        // The last directory has no colon after it, so `find` returns `npos` and the minimum cuts
        // that to the string's length. For "/usr/bin:/bin" the starts are 0 and 9, then 14, which
        // is past the length of 13 and ends the loop.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// An Xvfb server of its own for the test's lifetime.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        number_ = 200 + static_cast<int>(getpid() % 500);
        // Appended rather than ":" + ...: g++ 12 misreads that as an overlapping copy
        // (-Wrestrict).
        const std::string display = std::string(":").append(std::to_string(number_));
        const std::string screen =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        std::string args[] = {"Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                        args[4].data(), args[5].data(), args[6].data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        const std::string socket = std::string("/tmp/.X11-unix/X").append(std::to_string(number_));
        // However slowly a busy machine starts it; a minute stands for "never".
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (pid_ > 0 && !std::filesystem::exists(socket) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ready_ = pid_ > 0 && std::filesystem::exists(socket);
        if (ready_) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

  private:
    int number_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

SDL_Event keyDown(SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

// Feeds SDL's events to the window until `done` holds, or for a minute (the server answers as
// slowly as a busy machine runs it).
template <class F>
bool pumpUntil(DesktopWindow& window, InputState& input, F&& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            window.handleEvent(event, input);
        }
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(FullscreenX11, F11AndAltEnterSwitchTheFullScreenAndBackAndTheCanvasStaysLetterboxed) {
    if (!onPath("Xvfb")) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // Declared before the context and the window, so it is destroyed last and the server outlives
    // SDL's connection to it.
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    SdlContext context(SDL_INIT_VIDEO | SDL_INIT_EVENTS, "org.colorballs.Test");
    ASSERT_TRUE(context.ok());
    auto window = DesktopWindow::open("fullscreen", 540, 960);
    ASSERT_TRUE(window);
    InputState input;
    const auto outputIs = [&](int w, int h) {
        // `w` and `h` are captured by value because the returned check runs after `outputIs` has
        // returned.
        return [&window, w, h] {
            return window->view().outputWidth() == w && window->view().outputHeight() == h;
        };
    };
    ASSERT_TRUE(pumpUntil(*window, input, outputIs(540, 960)));

    window->handleEvent(keyDown(SDLK_F11, KMOD_NONE), input);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_NE(SDL_GetWindowFlags(window->window()) & SDL_WINDOW_FULLSCREEN, 0u);
    // The window reports full screen at once, but its new output size arrives through later
    // events, hence the wait.
    ASSERT_TRUE(pumpUntil(*window, input, outputIs(kScreenWidth, kScreenHeight)))
        << window->view().outputWidth() << "x" << window->view().outputHeight();
    // The 1080 x 1920 canvas is scaled to the screen's height, with bars at the sides.
    EXPECT_NEAR(window->view().scale(), kScreenHeight / 1920.0f, 1e-3f);
    // A scale of 1024 / 1920 makes the canvas 576 pixels wide, leaving 704 of the 1280 for the
    // bars.
    EXPECT_GT(window->view().offsetX(), 0.0f);
    EXPECT_NEAR(window->view().offsetY(), 0.0f, 1.0f);
    // The plain window's size is what is remembered, not the screen's.
    EXPECT_EQ(window->windowedSize().width, 540);
    EXPECT_EQ(window->windowedSize().height, 960);

    window->handleEvent(keyDown(SDLK_RETURN, KMOD_LALT), input);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_TRUE(pumpUntil(*window, input, outputIs(540, 960)))
        << window->view().outputWidth() << "x" << window->view().outputHeight();
    input.beginFrame();
    EXPECT_FALSE(input.keyDown(Key::Enter));  // Alt+Enter pressed nothing in the game
}

}  // namespace
}  // namespace engine::sdl
