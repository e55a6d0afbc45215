#pragma once

#include <chrono>

namespace engine::sdl {

// Paces a real-time frame loop at a target rate: frames start on a fixed grid of ticks, the
// loop sleeps until the next tick (no busy waiting), and a loop that fell behind (a slow frame,
// a suspended machine) starts a new grid instead of rushing to catch up.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(int framesPerSecond, Clock::time_point start = Clock::now());

    void setRate(int framesPerSecond);
    Clock::duration period() const { return period_; }

    // Called after a frame's work at `now`: the time the next frame should start.
    Clock::time_point next(Clock::time_point now);

    // Sleeps until `deadline` (returns at once when it has passed).
    static void sleepUntil(Clock::time_point deadline);

  private:
    Clock::duration period_;
    Clock::time_point tick_;
};

}  // namespace engine::sdl
