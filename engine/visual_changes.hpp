#pragma once

#include <cstdint>

namespace engine {

// A process-wide counter bumped whenever something that is drawn may have changed (a widget
// property, an activation, a new or destroyed object, a playing particle effect). A window
// backend redraws only when it differs from the value it drew.
std::uint64_t visualChangeCount();
void markVisualChange();

}  // namespace engine
