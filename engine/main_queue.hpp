#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// Work handed to the main thread by other threads (network answers): post() from any thread,
// runReady() on the main thread, which the runtime calls at the start of every frame. A posted
// call runs once, in the order of posting, or never when the queue goes first. Shared
// (std::shared_ptr) between the runtime and the workers that post, so a worker that finishes
// after the runtime is gone posts into a queue nobody runs, never into freed memory.
class MainQueue {
  public:
    void post(std::function<void()> call);
    // Runs what was posted before this call (calls posted meanwhile wait for the next one).
    // Returns how many ran.
    int runReady();
    bool empty() const;

    // Called on the posting thread after each post, so a sleeping frame loop wakes up. Once
    // setWakeup returns, the previous one is not running and never runs again.
    void setWakeup(std::function<void()> wakeup);

  private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    std::mutex wakeupMutex_;  // guards wakeup_ and every call of it
    std::function<void()> wakeup_;
};

}  // namespace engine
