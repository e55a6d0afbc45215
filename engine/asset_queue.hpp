#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace engine {

// One asset to make away from the frame: make() builds it (on the worker thread, or on the main
// thread in slices), deliver() hands it to the game on the main thread. A job is created,
// delivered and destroyed on the main thread; make() may touch only what the job owns.
class AssetJob {
  public:
    virtual ~AssetJob() = default;
    virtual void make() = 0;
    // Makes the next part of the asset; true once all of it is made. A long job (a track of
    // music) makes a bounded part per call, so that making in slices can stop between two
    // parts and no frame waits for all of it; by default all is made at once.
    virtual bool makePart() {
        make();
        return true;
    }
    virtual void deliver() = 0;
};

// A job from two callables: `make()` returns the asset (called where the queue makes it), and
// `deliver(asset)` receives it on the main thread.
template <class Make, class Deliver>
std::unique_ptr<AssetJob> assetJob(Make make, Deliver deliver) {
    using Result = decltype(make());
    struct Job : AssetJob {
        Job(Make m, Deliver d) : makeFn(std::move(m)), deliverFn(std::move(d)) {}
        void make() override { result.emplace(makeFn()); }
        void deliver() override {
            if (result) {
                deliverFn(std::move(*result));
            }
        }
        Make makeFn;
        Deliver deliverFn;
        std::optional<Result> result;
    };
    return std::make_unique<Job>(std::move(make), std::move(deliver));
}

// Makes assets (pictures, sounds) in the order they were submitted and hands the finished ones
// to the main thread through one queue. With a worker, a thread makes them and the main thread
// only takes deliveries; without one (a single-threaded platform, tests), deliverReady() makes
// them itself, a slice per call, for as long as its time budget allows (at least one part of a
// job). With a slice window, the budget is for all calls within each window of that length
// (a frame loop that runs several frames at once to catch up makes no more than in one).
// Everything but the worker's make() calls runs on the main thread.
class AssetQueue {
  public:
    enum class Mode { Worker, Slices };
    using Clock = std::chrono::steady_clock;

    explicit AssetQueue(Mode mode = Mode::Slices,
                        Clock::duration sliceBudget = std::chrono::milliseconds(4),
                        Clock::duration sliceWindow = Clock::duration::zero());
    AssetQueue(const AssetQueue&) = delete;
    AssetQueue& operator=(const AssetQueue&) = delete;
    // Stops the worker after the job it is making; jobs not delivered are dropped (on the main
    // thread, so their destructors may touch the game).
    ~AssetQueue();

    Mode mode() const { return mode_; }

    void submit(std::unique_ptr<AssetJob> job);
    // Hands over the finished jobs (in slices mode, makes some first). Returns how many.
    int deliverReady();
    // Makes and hands over everything submitted so far, waiting for the worker.
    void finish();
    // How many jobs were ever submitted: a mark for finishFirst.
    std::uint64_t submitted() const { return submitted_; }
    // Makes and hands over the first `count` jobs ever submitted (those not handed over yet),
    // waiting for the worker; later jobs are left to deliverReady, even when already made. So
    // the main thread can do other work while the worker makes what it needs next.
    void finishFirst(std::uint64_t count);
    // Without waiting: in slices mode makes parts of the first `count` jobs for about `budget`
    // (at least one part while any of them is unmade), then hands over those of them done.
    void makeFirstFor(std::uint64_t count, Clock::duration budget);
    // Nothing submitted is waiting to be made or delivered.
    bool idle() const;
    // How many jobs were handed over (or failed) so far, in the order of submission: the first
    // `count` are done once it reaches `count` (so a caller can wait for them without blocking).
    std::uint64_t handedOver() const { return handedOver_; }

    // Called on the worker thread each time a job is finished, so a sleeping frame loop can wake
    // up and take it. Once setWakeup returns, the previous one is not running and never runs
    // again (so what it captured may go); it must not call setWakeup itself.
    void setWakeup(std::function<void()> wakeup);

  private:
    void work();
    // Slices mode: makes jobs on this thread until `end` (at least one part, when any wait).
    void makeUntil(Clock::time_point end);
    // Hands over the finished jobs among the first `count` submitted (all by default).
    int handOver(std::uint64_t count = UINT64_MAX);
    // Slices mode: makes the next part of the job under way on this thread (taking up the next
    // job when none is); false when none waits.
    bool makePart();

    Mode mode_;
    Clock::duration sliceBudget_;
    Clock::duration sliceWindow_;
    Clock::time_point windowStart_{};
    Clock::duration spentInWindow_{};
    bool windowUsed_ = false;  // a part was made in this window
    // Slices mode: the job being made, part by part, and its place in the order of submission.
    std::unique_ptr<AssetJob> current_;
    std::uint64_t currentIndex_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<AssetJob>> todo_;
    struct Finished {
        std::unique_ptr<AssetJob> job;
        std::string error;    // why make() failed; empty when it did not
        std::uint64_t index;  // the job's place in the order of submission
    };
    std::deque<Finished> finished_;
    bool making_ = false;
    std::uint64_t submitted_ = 0;   // main thread only
    std::uint64_t handedOver_ = 0;  // main thread only
    // Jobs taken up for making and jobs made (their wakeup done), in the order of submission.
    std::uint64_t taken_ = 0;
    std::uint64_t made_ = 0;
    bool stopping_ = false;
    std::mutex wakeupMutex_;  // guards wakeup_ and every call of it
    std::function<void()> wakeup_;
    std::thread worker_;
};

}  // namespace engine
