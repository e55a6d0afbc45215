#include "engine/asset_queue.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/guard.hpp"

namespace engine {
namespace {

// Makes the next part of a job's asset (`done` once all is made); a failure comes back as its
// message, to be logged on the main thread with the delivery (the log is not thread-safe).
std::string makeJobPart(AssetJob& job, bool& done) noexcept {
    done = true;
    try {
        done = job.makePart();
        return {};
    } catch (const std::exception& e) {
        return e.what()[0] != '\0' ? e.what() : "exception";
    } catch (...) {
        return "unknown exception";
    }
}

// The scratch memory of making assets (float canvases, synthesis buffers) is freed but stays
// in the allocator's pools; once the queue has run dry it goes back to the system, so a still
// game keeps only the assets themselves.
void releaseScratch() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

AssetQueue::AssetQueue(Mode mode, Clock::duration sliceBudget, Clock::duration sliceWindow)
    : mode_(mode), sliceBudget_(sliceBudget), sliceWindow_(sliceWindow) {
    if (mode_ == Mode::Worker) {
        worker_ = std::thread([this] { work(); });
    }
}

AssetQueue::~AssetQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void AssetQueue::setWakeup(std::function<void()> wakeup) {
    // Under the wakeup's own lock: once this returns, no call of the old one is still running.
    std::lock_guard lock(wakeupMutex_);
    wakeup_ = std::move(wakeup);
}

void AssetQueue::submit(std::unique_ptr<AssetJob> job) {
    if (!job) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        todo_.push_back(std::move(job));
    }
    ++submitted_;
    wake_.notify_one();
}

void AssetQueue::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
        if (stopping_) {
            return;
        }
        std::unique_ptr<AssetJob> job = std::move(todo_.front());
        todo_.pop_front();
        const std::uint64_t index = taken_++;
        making_ = true;
        lock.unlock();
        bool done = false;
        std::string error;
        while (!done && error.empty()) {
            error = makeJobPart(*job, done);
        }
        lock.lock();
        finished_.push_back({std::move(job), std::move(error), index});
        const bool dry = todo_.empty();
        lock.unlock();
        {
            std::lock_guard wakeupLock(wakeupMutex_);
            if (wakeup_) {
                wakeup_();
            }
        }
        if (dry) {
            releaseScratch();
        }
        lock.lock();
        // Only now is the job done: finish() must not return while the wakeup still runs, as
        // what it refers to may end with the caller's scope.
        making_ = false;
        ++made_;
        done_.notify_all();
    }
}

int AssetQueue::handOver(std::uint64_t count) {
    std::deque<Finished> ready;
    {
        std::lock_guard lock(mutex_);
        // In the order of submission, so those among the first `count` lead.
        while (!finished_.empty() && finished_.front().index < count) {
            ready.push_back(std::move(finished_.front()));
            finished_.pop_front();
        }
    }
    for (Finished& done : ready) {
        ++handedOver_;
        if (!done.error.empty()) {
            detail::logFailure("making an asset", done.error.c_str());
            continue;
        }
        detail::guarded("asset delivery", nullptr, [&done] { done.job->deliver(); });
    }
    return static_cast<int>(ready.size());
}

bool AssetQueue::makePart() {
    if (!current_) {
        std::lock_guard lock(mutex_);
        if (todo_.empty()) {
            return false;
        }
        current_ = std::move(todo_.front());
        todo_.pop_front();
        currentIndex_ = taken_++;
    }
    bool done = false;
    std::string error = makeJobPart(*current_, done);
    if (done || !error.empty()) {
        std::lock_guard lock(mutex_);
        finished_.push_back({std::move(current_), std::move(error), currentIndex_});
        ++made_;
    }
    return true;
}

void AssetQueue::makeUntil(Clock::time_point end) {
    while (makePart() && Clock::now() < end) {
    }
}

int AssetQueue::deliverReady() {
    if (mode_ == Mode::Slices) {
        const Clock::time_point now = Clock::now();
        if (sliceWindow_ <= Clock::duration::zero() || now - windowStart_ >= sliceWindow_) {
            windowStart_ = now;
            spentInWindow_ = Clock::duration::zero();
            windowUsed_ = false;
        }
        // At least one part in each window, however small the budget.
        if (!windowUsed_ || spentInWindow_ < sliceBudget_) {
            windowUsed_ = true;
            makeUntil(now + (sliceBudget_ - spentInWindow_));
            spentInWindow_ += Clock::now() - now;
        }
    }
    return handOver();
}

void AssetQueue::finish() {
    if (mode_ == Mode::Slices) {
        while (!idle()) {
            makeUntil(Clock::time_point::max());
            handOver();
        }
        return;
    }
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return todo_.empty() && !making_; });
    }
    handOver();
}

void AssetQueue::finishFirst(std::uint64_t count) {
    if (mode_ == Mode::Slices) {
        while (made_ < count && makePart()) {
        }
    } else {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this, count] { return made_ >= count || (todo_.empty() && !making_); });
    }
    handOver(count);
}

void AssetQueue::makeFirstFor(std::uint64_t count, Clock::duration budget) {
    if (mode_ == Mode::Slices) {
        const Clock::time_point end = Clock::now() + budget;
        while (made_ < count && makePart() && Clock::now() < end) {
        }
    }
    handOver(count);
}

bool AssetQueue::idle() const {
    std::lock_guard lock(mutex_);
    return todo_.empty() && finished_.empty() && !making_ && !current_;
}

}  // namespace engine
