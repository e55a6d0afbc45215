#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/coroutine.hpp"
#include "engine/time.hpp"

namespace engine {

class Component;
class GameObject;
class TaskScheduler;
class TaskSignal;

namespace detail {

enum class TaskWait { None, NextFrame, Seconds, FixedStep };

// The scheduler's record of one running task. It owns the coroutine frame. The record itself
// stays as long as anyone holds it (the scheduler while the task runs, task handles, signals
// it waits for), so a finished task can still be asked about.
struct TaskRecord {
    std::coroutine_handle<> handle;
    TaskScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    TaskWait wait = TaskWait::None;
    std::int64_t waitFrame = 0;      // frame in which the wait began
    TimeUnits deadline = 0;          // end of a seconds wait
    std::uint64_t waitSequence = 0;  // order of fixed-step waits
    std::uint64_t signalWait = 0;    // a seconds wait that signals may end early (0: none)
    std::uint32_t holders = 0;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
};

// One holder's share of a TaskRecord. Tasks run on the main thread only, so the count is a
// plain integer: starting a task used to cost several atomic count changes.
class TaskRecordRef {
  public:
    TaskRecordRef() = default;
    explicit TaskRecordRef(TaskRecord* record) : record_(record) { hold(); }
    TaskRecordRef(const TaskRecordRef& other) : record_(other.record_) { hold(); }
    TaskRecordRef(TaskRecordRef&& other) noexcept
        : record_(std::exchange(other.record_, nullptr)) {}
    TaskRecordRef& operator=(TaskRecordRef other) noexcept {
        std::swap(record_, other.record_);
        return *this;
    }
    ~TaskRecordRef() { release(); }

    TaskRecord* get() const { return record_; }
    TaskRecord* operator->() const { return record_; }
    TaskRecord& operator*() const { return *record_; }
    explicit operator bool() const { return record_ != nullptr; }

  private:
    void hold() const {
        if (record_ != nullptr) {
            ++record_->holders;
        }
    }
    void release() const {
        if (record_ != nullptr && --record_->holders == 0) {
            free(record_);
        }
    }
    // Out of line, which keeps g++ from taking a count it cannot follow for a use after free.
    static void free(TaskRecord* record);

    TaskRecord* record_ = nullptr;
};

}  // namespace detail

// A frame task: a coroutine that runs across frames on the frame loop. Write it as a function
// returning Task that co_awaits nextFrame(), waitSeconds(s) or nextFixedStep(), and start it with
// Component::startTask. Parameters are copied into the coroutine frame, so pass values or
// handles, never references to temporaries. A Task that is never started is simply discarded.
// An exception escaping the task is logged as an error and ends that task only.
class Task {
  public:
    struct promise_type {
        detail::TaskRecord* record = nullptr;

        Task get_return_object() noexcept {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return static_cast<bool>(handle_); }

  private:
    friend class TaskScheduler;
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

    std::coroutine_handle<promise_type> handle_;
};

// Awaitables. Each suspends the task until the named moment of a later phase of the frame loop.
namespace detail {
struct WaitAwaiter {
    TaskWait kind;
    double seconds = 0.0;
    std::array<TaskSignal*, 4> signals{};
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> handle) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the task phase of the next frame, never in the frame in which the wait began.
inline detail::WaitAwaiter nextFrame() {
    return {detail::TaskWait::NextFrame};
}
// Resumes in the task phase of the first later frame whose time is at least the wait's start plus
// `seconds` (2 s begun in frame 0 resume in frame 60 at 30 frames per second).
inline detail::WaitAwaiter waitSeconds(double seconds) {
    return {detail::TaskWait::Seconds, seconds};
}
// Resumes in the next fixed step (the fixed phase of this frame when it has not run yet,
// otherwise of the next frame).
inline detail::WaitAwaiter nextFixedStep() {
    return {detail::TaskWait::FixedStep};
}

// Something frame tasks can wait for without waking the frame loop: `co_await signal.wait()`
// sleeps until notify() is called, and waitAny({&a, &b}, seconds) until either is notified or
// that many seconds have passed (a negative limit: no limit). A notified task resumes in the task
// phase of the next frame whose time has been reached, like a seconds wait that ended. A notify()
// with nothing waiting does nothing. While tasks only wait on signals, a still window can sleep.
class TaskSignal {
  public:
    TaskSignal() = default;
    TaskSignal(const TaskSignal&) = delete;
    TaskSignal& operator=(const TaskSignal&) = delete;
    // Tasks still waiting go on as if notified.
    ~TaskSignal();

    detail::WaitAwaiter wait(double maxSeconds = -1.0) {
        return {detail::TaskWait::Seconds, maxSeconds, {this}};
    }
    void notify();

  private:
    friend struct detail::WaitAwaiter;
    struct Waiting {
        detail::TaskRecordRef record;
        std::uint64_t wait;
    };
    std::vector<Waiting> waiting_;
};

// Waits for the first of up to four signals (null entries are skipped), or `maxSeconds`.
inline detail::WaitAwaiter waitAny(std::array<TaskSignal*, 4> signals, double maxSeconds = -1.0) {
    return {detail::TaskWait::Seconds, maxSeconds, signals};
}

// Weak reference to a started task.
class TaskHandle {
  public:
    TaskHandle() = default;
    bool running() const;
    // Ends the task (at its next suspension if it is the one running now).
    void stop() const;

  private:
    friend class TaskScheduler;
    explicit TaskHandle(detail::TaskRecordRef record) : record_(std::move(record)) {}
    detail::TaskRecordRef record_;
};

// Owns and resumes the frame tasks of one runtime.
class TaskScheduler {
  public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    void setClock(const FrameClock* clock) { clock_ = clock; }
    // When a task is next due, in game time: `now` when one waits for the next frame or fixed
    // step, else the earliest end of a seconds wait, else kNever. With `only` (the game is
    // held), the tasks that stand still do not count.
    TimeUnits nextDue(TimeUnits now, const GameObject* only = nullptr) const;
    const FrameClock& clock() const;

    // Runs the first step at once; returns a handle that may already be finished.
    TaskHandle start(Component& owner, Task task);
    void stopAll(Component& owner);
    void stopEverything();

    // Frame phases. With `only` (the game is held), only the tasks of components within it
    // resume; the other tasks' waits for seconds are lengthened by this frame's delta, so they
    // keep what was left of them.
    void runFixedStep(const GameObject* only = nullptr);
    void runFramePhase(const GameObject* only = nullptr);

    std::size_t runningCount() const;

  private:
    friend struct detail::WaitAwaiter;
    friend class TaskHandle;

    void resume(detail::TaskRecord& record);
    void cancel(detail::TaskRecord& record);
    void finish(detail::TaskRecord& record);
    void compact();

    const FrameClock* clock_ = nullptr;
    std::vector<detail::TaskRecordRef> tasks_;
    std::uint64_t waitSequence_ = 0;
    std::uint64_t signalWaits_ = 0;
    bool needsCompact_ = false;
};

}  // namespace engine
