#include "engine/sdl/window_loop.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/frame_pacer.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/sdl_application.hpp"
#include "engine/visual_changes.hpp"

namespace engine::sdl {
namespace {

constexpr auto kMaxFrameDelta = std::chrono::microseconds(1'000'000 / 3);
// A sleeping loop still looks at the quit signals this often.
constexpr auto kLongestSleep = std::chrono::milliseconds(500);

// Shows what the frame redrew. Parts of the window are handed to the window system on their own
// (the software renderer draws into the window's own pixels, so that is all a present does).
void present(DesktopWindow& window, const SceneRenderer::Redrawn& redrawn) {
    if (redrawn.pixels <= 0) {
        return;
    }
    if (redrawn.whole) {
        SDL_RenderPresent(window.renderer());
        return;
    }
    SDL_RenderFlush(window.renderer());
    SDL_UpdateWindowSurfaceRects(window.window(), redrawn.rects.data(),
                                 static_cast<int>(redrawn.rects.size()));
}

// Sleeps until an event arrives (input, exposure, a finished asset) or `deadline`, whichever is
// first, looking at the quit signals in between.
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

}  // namespace

WindowLoopStats runWindowLoop(Runtime& runtime, DesktopWindow& window, SceneRenderer& renderer,
                              SdlApplication& application,
                              const std::function<void(float)>& outputScaleChanged) {
    using Clock = FramePacer::Clock;
    WindowLoopStats stats;
    FramePacer pacer(application.targetFrameRate());
    Clock::time_point previous = Clock::now();
    bool first = true;
    bool slept = false;
    std::uint64_t drawnVersion = 0;
    float outputScale = window.view().scale();
    // A finished asset wakes a sleeping loop, so it is shown in the next frame.
    const Uint32 assetReady = SDL_RegisterEvents(1);
    if (assetReady != static_cast<Uint32>(-1)) {
        runtime.assets().setWakeup([assetReady] {
            SDL_Event ready{};
            ready.type = assetReady;
            SDL_PushEvent(&ready);
        });
    }

    while (true) {
        SDL_Event event;
        bool closeAsked = false;
        while (SDL_PollEvent(&event) != 0) {
            closeAsked = window.handleEvent(event, runtime.input()) || closeAsked;
        }
        if (closeAsked || quitSignalled()) {
            runtime.requestQuit();
        }
        if (runtime.quitRequested() || application.quitRequested()) {
            break;
        }

        const Clock::time_point now = Clock::now();
        // After a sleep the game had nothing running, so its clock simply catches up; otherwise
        // a stall does not leap the game ahead.
        const auto elapsed =
            std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(now - previous),
                       std::chrono::microseconds(0),
                       slept ? std::chrono::microseconds::max() : kMaxFrameDelta);
        previous = now;
        slept = false;
        runtime.step(first ? 0 : unitsFromMicroseconds(elapsed.count()));
        first = false;
        ++stats.frames;

        const bool redraw = window.takeRedrawRequest();
        if (redraw) {
            renderer.invalidate();
            if (outputScaleChanged && window.view().scale() != outputScale) {
                outputScale = window.view().scale();
                outputScaleChanged(outputScale);
            }
        }
        if (window.visible() &&
            (redraw || visualChangeCount() != drawnVersion || stats.draws == 0)) {
            drawnVersion = visualChangeCount();
            present(window, renderer.draw(runtime.scene(), window.view()));
            if (++stats.draws == 1) {
                logInfo("first frame on screen");
            }
        }
        if (runtime.quitRequested() || application.quitRequested()) {
            break;
        }
        pacer.setRate(application.targetFrameRate());
        const Clock::time_point tick = pacer.next(Clock::now());
        // Still: nothing runs until an event or the next task's due time, so the loop sleeps
        // until then instead of waking every frame. Anything running keeps the frame rate.
        const TimeUnits due = runtime.nextDue();
        if (due > runtime.clock().now) {
            const Clock::time_point wake =
                due == kNever ? Clock::time_point::max()
                              : now + std::chrono::microseconds(
                                          microsecondsFromUnits(due - runtime.clock().now));
            sleepUntilEvent(std::max(wake, tick));
            slept = true;
        } else {
            FramePacer::sleepUntil(tick);
        }
    }
    runtime.assets().setWakeup({});
    return stats;
}

}  // namespace engine::sdl
