/*
 * Runs posted jobs on a fixed set of threads, which take them from one mutex-guarded queue in
 * posting order. Destruction lets the workers empty the queue before joining them, so whatever the
 * jobs use must outlive the pool.
 */
#include "server/work_pool.hpp"

#include <sched.h>

namespace scores {

std::size_t WorkPool::cpusAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        const unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 1 : n;
    }
    const int n = CPU_COUNT(&set);
    return n <= 0 ? 1 : static_cast<std::size_t>(n);
}

WorkPool::WorkPool(std::size_t threads) {
    const std::size_t n = threads == 0 ? cpusAllowed() : threads;
    workers_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a worker about to wait cannot miss the wake-up.
        stopping_ = true;
    }
    posted_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
}

void WorkPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
}

void WorkPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, and nothing left to run
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released while the job runs, so that other workers can take jobs and the job itself may
        // post.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace scores
