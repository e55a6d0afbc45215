#include "common/instance_registry.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace single_instance {
namespace {

struct Entry {
    const void* owner;
    std::function<void()> reset;
};

// Made on the first registration, so it outlives every registrant: a static object is destroyed
// before anything whose construction finished before its own.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace

void registerReset(const void* owner, std::function<void()> reset) {
    auto& list = entries();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [owner](const Entry& e) { return e.owner == owner; });
    if (found != list.end()) {
        found->reset = std::move(reset);
        return;
    }
    list.push_back({owner, std::move(reset)});
}

void unregisterReset(const void* owner) {
    std::erase_if(entries(), [owner](const Entry& e) { return e.owner == owner; });
}

void resetAllForTests() {
    auto& list = entries();
    // By index, on a copy of each reset: a reset may register or drop entries (an object it
    // frees may own a holder of its own).
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::function<void()> reset = list[i].reset;
        reset();
    }
}

}  // namespace single_instance
