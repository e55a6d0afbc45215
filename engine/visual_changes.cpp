/*
 * Keeps the count private to this unit, where markVisualChange alone raises it.
 */
#include "engine/visual_changes.hpp"

namespace engine {
namespace {
std::uint64_t counter = 0;
}

std::uint64_t visualChangeCount() {
    return counter;
}
void markVisualChange() {
    ++counter;
}

}  // namespace engine
