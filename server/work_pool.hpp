#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace scores {

// A fixed number of threads taking jobs in the order they come. The service replays records
// here, one thread per core it was given, so that however many connections submit at once the
// replays never outnumber the cores, and the request threads stay free for the cheap requests.
class WorkPool {
  public:
    // `threads` 0: as many as the CPUs this process may run on.
    explicit WorkPool(std::size_t threads);
    // Runs the jobs already posted, then stops the threads.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    std::size_t threads() const { return workers_.size(); }

    void post(std::function<void()> job);

    // Runs `job` on a worker and waits for it; its result or exception comes back here.
    template <typename Job>
    std::invoke_result_t<Job&> run(Job&& job) {
        using Value = std::invoke_result_t<Job&>;
        // Shared with the worker, which notifies after letting go of the lock (so that the
        // woken caller does not wait for it again) and may still touch it after the caller
        // has left. A condition variable rather than a semaphore: the caller sleeps at once
        // instead of spinning with sched_yield on cores the replays keep busy.
        struct Outcome {
            std::remove_reference_t<Job>* job = nullptr;
            std::optional<std::conditional_t<std::is_void_v<Value>, bool, Value>> value;
            std::exception_ptr error;
            std::mutex mutex;
            std::condition_variable signal;
            bool done = false;
        };
        const auto outcome = std::make_shared<Outcome>();
        outcome->job = &job;
        post([outcome] {
            try {
                if constexpr (std::is_void_v<Value>) {
                    (*outcome->job)();
                    outcome->value = true;
                } else {
                    outcome->value.emplace((*outcome->job)());
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
            {
                std::lock_guard lock(outcome->mutex);
                outcome->done = true;
            }
            outcome->signal.notify_one();
        });
        {
            std::unique_lock lock(outcome->mutex);
            outcome->signal.wait(lock, [&outcome] { return outcome->done; });
        }
        if (outcome->error) {
            std::rethrow_exception(outcome->error);
        }
        if constexpr (!std::is_void_v<Value>) {
            return std::move(*outcome->value);
        }
    }

    // The CPUs this process may run on (its affinity mask), at least 1.
    static std::size_t cpusAllowed();

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace scores
