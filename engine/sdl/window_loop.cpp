#include "engine/sdl/window_loop.hpp"

#include <algorithm>
#include <chrono>

#include "engine/sdl/frame_pacer.hpp"
#include "engine/sdl/sdl_application.hpp"

namespace engine::sdl {
namespace {

constexpr auto kMaxFrameDelta = std::chrono::microseconds(1'000'000 / 3);

}  // namespace

WindowLoopStats runWindowLoop(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                              SdlApplication& application) {
    using Clock = FramePacer::Clock;
    WindowFrames frames(runtime, window, renderer, application);
    FramePacer pacer(application.targetFrameRate());
    Clock::time_point previous = Clock::now();
    bool first = true;

    while (frames.gather()) {
        const Clock::time_point now = Clock::now();
        const auto elapsed =
            std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(now - previous),
                       std::chrono::microseconds(0), kMaxFrameDelta);
        previous = now;
        frames.step(first ? 0 : unitsFromMicroseconds(elapsed.count()));
        first = false;
        frames.draw();
        if (frames.quitting()) {
            break;
        }
        pacer.setRate(application.targetFrameRate());
        FramePacer::sleepUntil(pacer.next(Clock::now()));
    }
    return frames.stats();
}

}  // namespace engine::sdl
