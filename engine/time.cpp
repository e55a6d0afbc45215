/*
 * Reads the current runtime's clock afresh on every call, converting units to seconds, and falls
 * back to a constant idle clock without a runtime.
 */
#include "engine/time.hpp"

#include "engine/runtime.hpp"

namespace engine {
namespace {
const FrameClock idle{};
}

const FrameClock& Time::clock() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr ? runtime->clock() : idle;
}
float Time::deltaTime() {
    return static_cast<float>(secondsFromUnits(clock().delta));
}
double Time::time() {
    return secondsFromUnits(clock().now);
}
std::int64_t Time::frameCount() {
    return clock().frame;
}

}  // namespace engine
