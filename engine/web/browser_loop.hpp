#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace engine::sdl {
class ScriptedInput;
class WindowFrames;
}  // namespace engine::sdl

namespace engine::web {

// What a page run does besides playing.
struct BrowserLoopOptions {
    // Replays an input script: its events are queued as the input of their frames.
    sdl::ScriptedInput* script = nullptr;
    // After this frame has run (and been drawn), `report` is called once.
    std::optional<std::int64_t> reportFrame;
    std::function<void(std::int64_t frame)> report;
    // The page is hidden (another tab, the phone's home screen): the game hears of it as of a
    // lost focus, frames stop until the page shows again, and the game time does not jump
    // ahead meanwhile.
    std::function<void()> hidden;
    // The page's canvas has new device pixels (the viewport changed, or its density): called
    // at the start of the first frame after, before that frame's input is read.
    std::function<void(int pixelWidth, int pixelHeight)> resize;
    // Called once after the first frame was shown, in a task of its own, and at the latest at
    // the start of the next call, before it reads input or runs frame 1: for start-up work the
    // first frame can do without (frame 1 onwards may use it).
    std::function<void()> afterFirstFrame;
    // The player touched, clicked or pressed a key: called while the page handles that input
    // (before the game's next frame reads it), where a browser lets a page start its sound.
    std::function<void()> gesture;
    // The application quits: the game asked for it, or the page is being left (a reload, a
    // navigation, the tab closing). Called once; no frame runs afterwards.
    std::function<void()> quit;
};

// Runs the frames from the browser's animation frames, at the same fixed steps of 1/30 s as
// the headless runs: each animation frame runs as many game frames as the time that passed
// owes (at most ten, so a stall does not leap the game ahead), then draws once. While the
// picture stands still the calls come from a timer at the frame rate instead, which keeps an idle
// page cheap. Nothing waits or blocks. Returns at once; the browser calls back from then on.
void runBrowserLoop(sdl::WindowFrames& frames, BrowserLoopOptions options);

}  // namespace engine::web
