/*
 * Runs coroutines across frames. start() moves the coroutine out of a Task into a shared record
 * and runs it to its first co_await, where await_suspend() writes into the record what it waits
 * for. The two phase functions later walk the list and resume the records whose wait is over. A
 * signal does not resume a task itself: it only brings the record's deadline forward. A started
 * task ends through finish(), which frees the coroutine and marks the record; compact() drops
 * marked records once a walk is over.
 */
#include "engine/task.hpp"

#include <algorithm>
#include <exception>

#include "engine/component.hpp"
#include "engine/guard.hpp"

namespace engine {

namespace {
// Used while no clock is set. Its frame stays -1, so a wait begun on it has waitFrame -1 and
// runFramePhase() skips it, as -1 >= -1.
const FrameClock idleClock{};

// Whether a task stands still while the game is held for the subtree `only`.
bool held(const detail::TaskRecord& record, const GameObject* only) {
    return only != nullptr && (record.owner == nullptr || !runsWhile(only, *record.owner));
}
}  // namespace

void Task::promise_type::unhandled_exception() noexcept {
    const Component* owner = record != nullptr ? record->owner : nullptr;
    try {
        // Rethrown so that the handlers can tell its type. The coroutine then reaches its final
        // suspension, done() holds and resume() finishes the record.
        throw;
    } catch (const std::exception& e) {
        detail::logFailure(detail::describe("frame task", owner), e.what());
    } catch (...) {
        detail::logFailure(detail::describe("frame task", owner), "unknown exception");
    }
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Task::~Task() {
    if (handle_) {
        handle_.destroy();
    }
}

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> handle) const {
    TaskRecord* record = handle.promise().record;
    TaskScheduler& scheduler = *record->scheduler;
    const FrameClock& clock = scheduler.clock();
    record->wait = kind;
    record->waitFrame = clock.frame;
    // A signal's wait without a limit (negative seconds) lasts until the signal.
    record->deadline = seconds < 0.0 ? kNever : clock.now + unitsFromSeconds(seconds);
    record->waitSequence = scheduler.waitSequence_++;
    record->signalWait = 0;
    for (TaskSignal* signal : signals) {
        if (signal == nullptr) {
            continue;
        }
        // All signals of one wait share one number, counted from 1 because 0 means none. The first
        // notify() clears it, which makes the entries left in the other signals stale.
        if (record->signalWait == 0) {
            record->signalWait = ++scheduler.signalWaits_;
        }
        std::erase_if(signal->waiting_, [](const auto& w) { return w.record->finished; });
        signal->waiting_.push_back({TaskRecordRef(record), record->signalWait});
    }
}

TaskSignal::~TaskSignal() {
    notify();
}

void TaskSignal::notify() {
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (const Waiting& entry : waiting) {
        detail::TaskRecord* record = entry.record.get();
        // Only a task still in the wait it began on this signal.
        if (record == nullptr || record->finished || record->signalWait != entry.wait ||
            record->wait != detail::TaskWait::Seconds) {
            continue;
        }
        record->signalWait = 0;
        // The task resumes in a later frame phase, not here. Notified at time 5,000,000 without a
        // limit, its deadline falls from kNever to 5,000,000, so the phase at 6,000,000 finds it
        // due.
        record->deadline = std::min(record->deadline, record->scheduler->clock().now);
    }
}

void detail::TaskRecordRef::free(TaskRecord* record) {
    delete record;
}

bool TaskHandle::running() const {
    return record_ && !record_->finished;
}

void TaskHandle::stop() const {
    if (record_ && !record_->finished) {
        record_->scheduler->cancel(*record_);
    }
}

TaskScheduler::~TaskScheduler() {
    // Handles and signals may outlast the scheduler; they test `finished` before they follow
    // record->scheduler.
    stopEverything();
}

const FrameClock& TaskScheduler::clock() const {
    return clock_ != nullptr ? *clock_ : idleClock;
}

TaskHandle TaskScheduler::start(Component& owner, Task task) {
    auto handle = task.release();
    detail::TaskRecordRef record(new detail::TaskRecord());
    record->handle = handle;
    record->scheduler = this;
    record->owner = &owner;
    // Must be set before resume(): await_suspend() and unhandled_exception() find the scheduler
    // and the owner through it.
    handle.promise().record = record.get();
    ++owner.taskCount_;
    tasks_.push_back(record);
    resume(*record);
    return TaskHandle(std::move(record));
}

void TaskScheduler::resume(detail::TaskRecord& record) {
    record.wait = detail::TaskWait::None;
    record.signalWait = 0;
    // While this is set, cancel() leaves the coroutine alone and the phases pass the record by, so
    // a nested call cannot resume or free it.
    record.running = true;
    record.handle.resume();
    record.running = false;
    if (record.handle.done() || record.cancelled) {
        finish(record);
    }
}

void TaskScheduler::cancel(detail::TaskRecord& record) {
    if (record.finished) {
        return;
    }
    record.cancelled = true;
    // A task that is running now ends at its next suspension (its frame cannot be freed while
    // it runs).
    if (!record.running) {
        finish(record);
    }
}

void TaskScheduler::finish(detail::TaskRecord& record) {
    if (record.finished) {
        return;
    }
    // Marked before the coroutine is destroyed: destructors of its locals may call back into the
    // scheduler, and a second finish() must return at once.
    record.finished = true;
    if (record.owner != nullptr) {
        --record.owner->taskCount_;
        record.owner = nullptr;
    }
    needsCompact_ = true;
    auto handle = std::exchange(record.handle, {});
    if (handle) {
        handle.destroy();
    }
}

void TaskScheduler::stopAll(Component& owner) {
    // Walks by index because destroying a coroutine runs destructors that may add tasks. Ends
    // early once the owner has none left.
    for (std::size_t i = 0; i < tasks_.size() && owner.taskCount_ > 0; ++i) {
        detail::TaskRecordRef record = tasks_[i];
        if (record->owner == &owner) {
            cancel(*record);
        }
    }
}

void TaskScheduler::stopEverything() {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        detail::TaskRecordRef record = tasks_[i];
        cancel(*record);
    }
    compact();
}

void TaskScheduler::runFixedStep(const GameObject* only) {
    // Numbers given out during this pass start at `limit`: with limit 7, a wait begun now gets 7,
    // fails 7 < 7 and is left to the next step.
    const std::uint64_t limit = waitSequence_;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TaskRecord* record = tasks_[i].get();
        if (!record->finished && !record->running && record->wait == detail::TaskWait::FixedStep &&
            record->waitSequence < limit && !held(*record, only)) {
            // A copy of the reference, as a task started inside resume() may reallocate tasks_.
            detail::TaskRecordRef keep = tasks_[i];
            resume(*keep);
        }
    }
    compact();
}

void TaskScheduler::runFramePhase(const GameObject* only) {
    const FrameClock& now = clock();
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TaskRecord* record = tasks_[i].get();
        if (record->finished || record->running || record->waitFrame >= now.frame) {
            continue;
        }
        if (held(*record, only)) {
            // A wait without a limit (a signal's) stays without one.
            if (record->wait == detail::TaskWait::Seconds && record->deadline != kNever) {
                // Held for three frames of 1,000,000, a deadline of 60,000,000 moves to
                // 63,000,000.
                record->deadline += now.delta;
            }
            continue;
        }
        const bool due = record->wait == detail::TaskWait::NextFrame ||
                         (record->wait == detail::TaskWait::Seconds && record->deadline <= now.now);
        if (due) {
            detail::TaskRecordRef keep = tasks_[i];
            resume(*keep);
        }
    }
    compact();
}

TimeUnits TaskScheduler::nextDue(TimeUnits now, const GameObject* only) const {
    TimeUnits due = kNever;
    for (const auto& record : tasks_) {
        if (record->finished || held(*record, only)) {
            continue;
        }
        if (record->wait != detail::TaskWait::Seconds) {
            return now;
        }
        due = std::min(due, record->deadline);
    }
    return due;
}

std::size_t TaskScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& r) { return !r->finished; }));
}

void TaskScheduler::compact() {
    if (!needsCompact_) {
        return;
    }
    needsCompact_ = false;
    std::erase_if(tasks_, [](const auto& r) { return r->finished; });
}

}  // namespace engine
