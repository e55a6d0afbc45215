/*
 * Moves calls from posting threads to the thread that runs them: post appends under the queue
 * lock, then calls the wakeup under a second lock once the first is released.
 */
#include "engine/main_queue.hpp"

#include <utility>

#include "engine/guard.hpp"

namespace engine {

void MainQueue::post(std::function<void()> call) {
    if (!call) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::lock_guard lock(wakeupMutex_);
    if (wakeup_) {
        wakeup_();
    }
}

int MainQueue::runReady() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Swapping takes the whole batch at once, so calls run unlocked and may post again.
        ready.swap(calls_);
    }
    int ran = 0;
    for (auto& call : ready) {
        detail::guarded("a call posted to the main thread", nullptr, call);
        ++ran;
    }
    return ran;
}

bool MainQueue::empty() const {
    std::lock_guard lock(mutex_);
    return calls_.empty();
}

void MainQueue::setWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(wakeupMutex_);
    wakeup_ = std::move(wakeup);
}

}  // namespace engine
