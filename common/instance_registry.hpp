#pragma once

#include <functional>

// One list of everything a new process starts without: the plain objects made on first use, the
// bare instances, the selected providers and counters. Each registers how to drop itself, so a
// test can start the process afresh with one call instead of a hand-kept list.
namespace single_instance {

// Registers `reset` under `owner` (an address that identifies the registrant) until
// unregisterReset(owner). Registering the same owner again replaces its reset.
void registerReset(const void* owner, std::function<void()> reset);
void unregisterReset(const void* owner);

// Tests only: runs every registered reset, in the order they were registered.
void resetAllForTests();

// Registers a reset for its own lifetime: for process-wide state that is no single-instance
// holder. Define one at namespace scope beside the state it drops.
class ResetHook {
  public:
    explicit ResetHook(std::function<void()> reset) { registerReset(this, std::move(reset)); }
    ~ResetHook() { unregisterReset(this); }
    ResetHook(const ResetHook&) = delete;
    ResetHook& operator=(const ResetHook&) = delete;
};

}  // namespace single_instance
