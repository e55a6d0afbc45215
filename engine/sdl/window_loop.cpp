#include "engine/sdl/window_loop.hpp"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>

#include "engine/runtime.hpp"
#include "engine/sdl/frame_pacer.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/sdl_application.hpp"

namespace engine::sdl {
namespace {

constexpr auto kMaxFrameDelta = std::chrono::microseconds(1'000'000 / 3);
// A quit signal wakes a sleeping loop through QuitSignalWakeup; this is only a safety net.
constexpr auto kLongestSleep = std::chrono::seconds(5);

// Sleeps until an event arrives (input, exposure, a finished asset, a network answer) or
// `deadline`, whichever is first, looking at the quit signals in between.
void sleepUntilEvent(FramePacer::Clock::time_point deadline) {
    using namespace std::chrono;
    while (!quitSignalled()) {
        const auto left = deadline - FramePacer::Clock::now();
        if (left <= FramePacer::Clock::duration::zero()) {
            return;
        }
        const auto wait = std::min<FramePacer::Clock::duration>(left, kLongestSleep);
        const int ms = static_cast<int>(ceil<milliseconds>(wait).count());
        if (SDL_WaitEventTimeout(nullptr, std::max(ms, 1)) != 0) {
            return;
        }
    }
}

// The window has fallen still after frames that ran: the free pages inside the heap (of what
// start-up or the last screen made and let go) go back to the system. free() gives back only
// the top of the heap, so pictures freed in the middle would otherwise stay resident.
void giveBackFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

WindowLoopStats runWindowLoop(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                              SdlApplication& application,
                              const std::function<void(float)>& outputScaleChanged) {
    using Clock = FramePacer::Clock;
    WindowFrames frames(runtime, window, renderer, application, outputScaleChanged);
    const QuitSignalWakeup signalWakeup;
    FramePacer pacer(application.targetFrameRate());
    Clock::time_point previous = Clock::now();
    bool first = true;
    bool slept = false;
    bool ran = false;  // frames ran since the loop last slept
    // A finished asset wakes a sleeping loop, so it is shown in the next frame.
    const Uint32 assetReady = SDL_RegisterEvents(1);
    if (assetReady != static_cast<Uint32>(-1)) {
        const auto wakeup = [assetReady] {
            SDL_Event ready{};
            ready.type = assetReady;
            SDL_PushEvent(&ready);
        };
        runtime.assets().setWakeup(wakeup);
        // A network answer posted to the main queue wakes it the same way.
        runtime.mainQueue()->setWakeup(wakeup);
    }

    while (frames.gather()) {
        const Clock::time_point now = Clock::now();
        // After a sleep the game had nothing running, so its clock simply catches up; otherwise
        // a stall does not leap the game ahead.
        const auto elapsed =
            std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(now - previous),
                       std::chrono::microseconds(0),
                       slept ? std::chrono::microseconds::max() : kMaxFrameDelta);
        previous = now;
        slept = false;
        frames.step(first ? 0 : unitsFromMicroseconds(elapsed.count()));
        first = false;
        frames.draw();
        if (frames.quitting()) {
            break;
        }
        pacer.setRate(application.targetFrameRate());
        const Clock::time_point tick = pacer.next(Clock::now());
        // Still: nothing runs until an event or the next task's due time, so the loop sleeps
        // until then instead of waking every frame. Anything running keeps the frame rate.
        const TimeUnits due = runtime.nextDue();
        if (due > runtime.clock().now) {
            if (ran) {
                giveBackFreeHeap();  // once each time it falls still, not while it stays so
                ran = false;
            }
            const Clock::time_point wake =
                due == kNever ? Clock::time_point::max()
                              : now + std::chrono::microseconds(
                                          microsecondsFromUnits(due - runtime.clock().now));
            sleepUntilEvent(std::max(wake, tick));
            slept = true;
        } else {
            ran = true;
            FramePacer::sleepUntil(tick);
        }
    }
    runtime.assets().setWakeup({});
    runtime.mainQueue()->setWakeup({});
    return frames.stats();
}

}  // namespace engine::sdl
