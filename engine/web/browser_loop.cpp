#include "engine/web/browser_loop.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <functional>
#include <memory>

#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/scripted_input.hpp"
#include "engine/sdl/window_frames.hpp"
#include "engine/time.hpp"
#include "engine/web/page.hpp"

namespace engine::web {
namespace {

constexpr double kStepMs = 1000.0 / 30.0;
constexpr int kMaxStepsPerCall = 10;
// After this many calls without a new picture the loop waits on a timer of kStillTimerMs instead
// of on the browser's animation frames: asking for animation frames keeps the browser composing
// frames all the time, which costs more than the game itself while nothing moves. The game time
// still advances in 1/30 s steps (three per call); a tap or a key wakes the loop at once.
constexpr int kStillCallsBeforeTimer = 30;
constexpr int kStillTimerMs = 100;

struct Loop {
    sdl::WindowFrames& frames;
    BrowserLoopOptions options;
    double last = 0.0;
    double owed = 0.0;
    bool started = false;
    bool paused = false;
    bool reported = false;
    bool drawn = false;
    bool ended = false;
    std::int64_t lastDraws = 0;
    int stillCalls = 0;
    bool onTimer = false;
    // Device pixels the page gave its canvas since the last frame; zero when unchanged.
    int resizeWidth = 0;
    int resizeHeight = 0;
};

// The one loop of the page; it lives until the page goes.
std::unique_ptr<Loop> current;

void end(Loop& loop) {
    if (loop.ended) {
        return;
    }
    loop.ended = true;
    emscripten_cancel_main_loop();
    if (loop.options.quit) {
        loop.options.quit();
    }
}

void runAfterFirstFrame(Loop& loop) {
    if (loop.ended || !loop.options.afterFirstFrame) {
        return;
    }
    const std::function<void()> once = std::move(loop.options.afterFirstFrame);
    loop.options.afterFirstFrame = nullptr;
    once();
}

// Runs one frame; false when the application quits in it.
bool runFrame(Loop& loop, TimeUnits delta) {
    Runtime& runtime = loop.frames.runtime();
    if (loop.options.script != nullptr &&
        loop.options.script->feed(runtime, runtime.clock().frame + 1)) {
        runtime.requestQuit();
    }
    loop.frames.step(delta);
    return !loop.frames.quitting();
}

void useAnimationFrames(Loop& loop) {
    loop.stillCalls = 0;
    if (loop.onTimer) {
        loop.onTimer = false;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
}

// Animation frames while the picture changes, a slow timer while it stands still.
void pace(Loop& loop) {
    const std::int64_t draws = loop.frames.stats().draws;
    if (draws != loop.lastDraws) {
        loop.lastDraws = draws;
        useAnimationFrames(loop);
    } else if (!loop.onTimer && ++loop.stillCalls >= kStillCallsBeforeTimer) {
        loop.onTimer = true;
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kStillTimerMs);
    }
}

void tick(void* argument) {
    Loop& loop = *static_cast<Loop*>(argument);
    if (loop.ended || loop.paused) {
        return;
    }
    if (loop.drawn) {
        runAfterFirstFrame(loop);  // when its own task has not come first
    }
    const double now = emscripten_get_now();
    if (loop.resizeWidth > 0 && loop.options.resize) {
        loop.options.resize(loop.resizeWidth, loop.resizeHeight);
        loop.resizeWidth = 0;
        loop.resizeHeight = 0;
    }
    if (!loop.frames.gather()) {
        end(loop);
        return;
    }
    int steps = 0;
    if (!loop.started) {
        // Frame 0 runs at once, at time 0.
        loop.started = true;
        loop.last = now;
        steps = 1;
        if (!runFrame(loop, 0)) {
            end(loop);
            return;
        }
    } else {
        loop.owed += now - loop.last;
        loop.last = now;
        for (; loop.owed >= kStepMs && steps < kMaxStepsPerCall; ++steps) {
            loop.owed -= kStepMs;
            if (!runFrame(loop, kHeadlessFrame)) {
                end(loop);
                return;
            }
        }
        if (steps == kMaxStepsPerCall) {
            loop.owed = 0.0;
        }
    }
    if (steps == 0) {
        return;
    }
    loop.frames.draw();
    pace(loop);
    if (!loop.drawn && loop.frames.stats().draws > 0) {
        loop.drawn = true;
        tellPage("first-frame");
        // In a task of its own once the browser has shown the frame (before the next animation
        // frame, as a rule; the next call does it otherwise).
        if (loop.options.afterFirstFrame) {
            emscripten_async_call(
                [](void* argument) { runAfterFirstFrame(*static_cast<Loop*>(argument)); }, &loop,
                0);
        }
    }
    const std::int64_t frame = loop.frames.runtime().clock().frame;
    if (!loop.reported && loop.options.reportFrame && frame >= *loop.options.reportFrame) {
        loop.reported = true;
        if (loop.options.report) {
            loop.options.report(frame);
        }
    }
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!current || current->ended) {
        return EM_FALSE;
    }
    if (event->hidden != 0) {
        // As a window losing the focus: a game in progress pauses (in the first frame after
        // the page shows again, since none runs while it is hidden).
        current->frames.runtime().input().queueFocusLost();
        current->paused = true;
        if (current->options.hidden) {
            current->options.hidden();
        }
    } else if (current->paused) {
        current->paused = false;
        current->last = emscripten_get_now();
        current->owed = 0.0;
    }
    return EM_FALSE;
}

}  // namespace

void runBrowserLoop(sdl::WindowFrames& frames, BrowserLoopOptions options) {
    current = std::make_unique<Loop>(Loop{frames, std::move(options)});
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    // 0 frames per second: the browser's animation frames drive the loop.
    emscripten_set_main_loop_arg(tick, current.get(), 0, EM_FALSE);
}

}  // namespace engine::web

// The page calls this when it is being left (pagehide): the quit path runs now, since no
// animation frame comes any more.
extern "C" EMSCRIPTEN_KEEPALIVE void colorballs_page_leaving() {
    if (engine::web::current) {
        engine::web::end(*engine::web::current);
    }
}

// The browser's back gesture: the device's back key, queued for the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void colorballs_back_key() {
    if (engine::web::current && !engine::web::current->ended) {
        engine::web::current->frames.runtime().input().queueKey(engine::Key::Escape);
    }
}

// The page calls this when the player touches, clicks or presses a key: the game hears of the
// gesture (its sound may start) and the loop goes back to animation frames before the input is
// handled.
extern "C" EMSCRIPTEN_KEEPALIVE void colorballs_wake() {
    if (engine::web::current && !engine::web::current->ended) {
        if (engine::web::current->options.gesture) {
            engine::web::current->options.gesture();
        }
        engine::web::useAnimationFrames(*engine::web::current);
    }
}

// The page's canvas got new device pixels; the next frame takes them.
extern "C" EMSCRIPTEN_KEEPALIVE void colorballs_canvas_resized(int pixelWidth, int pixelHeight) {
    if (engine::web::current && !engine::web::current->ended && pixelWidth > 0 && pixelHeight > 0) {
        engine::web::current->resizeWidth = pixelWidth;
        engine::web::current->resizeHeight = pixelHeight;
        engine::web::useAnimationFrames(*engine::web::current);
    }
}

// A test page asks for another report, after the next frame (only where reports were asked for).
extern "C" EMSCRIPTEN_KEEPALIVE void colorballs_report_again() {
    engine::web::Loop* loop = engine::web::current.get();
    if (loop != nullptr && !loop->ended && loop->options.report) {
        loop->reported = false;
        loop->options.reportFrame = loop->frames.runtime().clock().frame + 1;
        engine::web::useAnimationFrames(*loop);
    }
}
