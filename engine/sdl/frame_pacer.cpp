#include "engine/sdl/frame_pacer.hpp"

#include <algorithm>
#include <thread>

namespace engine::sdl {
namespace {

FramePacer::Clock::duration periodFor(int framesPerSecond) {
    const int fps = std::max(framesPerSecond, 1);
    return std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::seconds(1)) / fps;
}

}  // namespace

FramePacer::FramePacer(int framesPerSecond, Clock::time_point start)
    : period_(periodFor(framesPerSecond)), tick_(start) {}

void FramePacer::setRate(int framesPerSecond) {
    period_ = periodFor(framesPerSecond);
}

FramePacer::Clock::time_point FramePacer::next(Clock::time_point now) {
    tick_ += period_;
    if (tick_ <= now) {
        // Behind: the next frame starts now-ish, on a fresh grid.
        tick_ = now;
    } else if (tick_ - now > period_) {
        // The rate went up or the clock jumped: never wait longer than one period.
        tick_ = now + period_;
    }
    return tick_;
}

void FramePacer::sleepUntil(Clock::time_point deadline) {
    std::this_thread::sleep_until(deadline);
}

}  // namespace engine::sdl
