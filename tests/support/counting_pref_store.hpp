#pragma once

#include "engine/prefs/memory_pref_store.hpp"
#include "tests/support/forwarding_pref_store.hpp"

namespace test_support {

namespace detail {
// Constructed before the forwarding base, so the base can refer to it.
struct OwnedMemoryStore {
    engine::MemoryPrefStore memory;
};
}  // namespace detail

// A store in memory that counts its saves, so a test can tell whether a step wrote it through.
class CountingPrefStore final : private detail::OwnedMemoryStore, public ForwardingPrefStore {
  public:
    CountingPrefStore() : ForwardingPrefStore(memory) {}

    bool save() override {
        ++saves;
        return true;
    }

    int saves = 0;
};

}  // namespace test_support
