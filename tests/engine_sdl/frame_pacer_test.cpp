/*
 * Checks the deadlines that `next` returns for a given current time; the times are passed in, so
 * nothing sleeps.
 */
#include "engine/sdl/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace engine::sdl {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, KeepsAFixedGridWhenFramesAreQuick) {
    const Clock::time_point t0{};
    FramePacer pacer(30, t0);
    EXPECT_EQ(pacer.period(), std::chrono::duration_cast<Clock::duration>(1s) / 30);
    // Work of varying length inside each period does not shift the grid.
    EXPECT_EQ(pacer.next(t0 + 2ms), t0 + pacer.period());
    // Work ends 20 ms into the second period, about 53 ms after the start, yet the deadline stays
    // on the grid at two periods, about 67 ms.
    EXPECT_EQ(pacer.next(t0 + pacer.period() + 20ms), t0 + 2 * pacer.period());
    EXPECT_EQ(pacer.next(t0 + 2 * pacer.period() + 1ms), t0 + 3 * pacer.period());
}

TEST(FramePacer, StartsAFreshGridAfterFallingBehind) {
    const Clock::time_point t0{};
    FramePacer pacer(30, t0);
    const auto late = t0 + 500ms;  // a long stall: no burst of catch-up frames
    // A missed deadline returns the current time, meaning no wait, and the grid restarts from
    // there.
    EXPECT_EQ(pacer.next(late), late);
    EXPECT_EQ(pacer.next(late + 1ms), late + pacer.period());
}

TEST(FramePacer, NeverWaitsMoreThanOnePeriodAfterARateChange) {
    const Clock::time_point t0{};
    FramePacer pacer(1, t0);
    EXPECT_EQ(pacer.next(t0 + 1ms), t0 + 1s);
    pacer.setRate(60);
    // The old one-second deadline must be dropped: at 60 per second the wait is at most about 17
    // ms.
    const auto deadline = pacer.next(t0 + 2ms);
    EXPECT_LE(deadline - (t0 + 2ms), pacer.period());
    EXPECT_GT(deadline, t0 + 2ms);
}

}  // namespace
}  // namespace engine::sdl
