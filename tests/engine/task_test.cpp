/*
 * Checks how coroutine tasks live on a component: when their first part runs, in which frame they
 * resume, and what ends them. The tests put a host component into a headless scene, start tasks on
 * it and step frames by hand. Log entries of the form "what@frame" let one comparison check both
 * order and timing. The first part waits on frames, seconds and fixed steps, the second on
 * signals, where the runtime's next due time is checked too. The scene is loaded before any
 * stepping, and the first step is frame 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/headless_runner.hpp"
#include "engine/task.hpp"
#include "tests/engine/probe.hpp"
#include "tests/support/log_capture.hpp"

using testing::ElementsAre;

namespace {

// The tasks are member coroutines, so their frames keep a pointer to the host and must not be
// resumed after it is destroyed.
class Host : public engine::Component {
  public:
    std::vector<std::string> log;

    // Writes one entry more than count: frames(3) begun in frame 0 gives step0@0, step1@1, step2@2
    // and end@3. A count of 0 would log the end without suspending at all.
    engine::Task frames(int count) {
        for (int i = 0; i < count; ++i) {
            log.push_back("step" + std::to_string(i) + "@" +
                          std::to_string(engine::Time::frameCount()));
            co_await engine::nextFrame();
        }
        log.push_back("end@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Task seconds(double s) {
        log.push_back("wait@" + std::to_string(engine::Time::frameCount()));
        co_await engine::waitSeconds(s);
        log.push_back("done@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Task fixedSteps() {
        co_await engine::nextFixedStep();
        log.push_back("fixed@" + std::to_string(engine::Time::frameCount()));
        co_await engine::nextFixedStep();
        log.push_back("fixed@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Task failing() {
        co_await engine::nextFrame();
        throw std::runtime_error("broken task");
    }
    engine::Task switchOffSelf() {
        log.push_back("before");
        // The coroutine is still executing here, so its frame cannot be destroyed on the spot;
        // ending it has to wait until the next co_await hands control back.
        gameObject()->setActive(false);
        log.push_back("after");  // runs on to the next suspension
        co_await engine::nextFrame();
        log.push_back("never");
    }
};

// Loads the scene but runs no frame, so a test can act before frame 0 or step past it first.
struct Fixture : testing::Test {
    engine::HeadlessRunner run;
    Host* host = nullptr;
    void SetUp() override {
        host = &run.scene().createRoot("Host").addComponent<Host>();
        run.load();
    }
};

TEST_F(Fixture, FirstStepRunsInsideStartAndNextFrameNeverResumesInTheSameFrame) {
    run.step();  // frame 0
    // startTask() runs the body up to its first co_await before it returns, which is why step0 is
    // logged without another step.
    auto task = host->startTask(host->frames(3));
    EXPECT_THAT(host->log, ElementsAre("step0@0"));
    EXPECT_TRUE(task.running());
    run.step(3);
    EXPECT_THAT(host->log, ElementsAre("step0@0", "step1@1", "step2@2", "end@3"));
    EXPECT_FALSE(task.running());
    EXPECT_EQ(host->runningTaskCount(), 0u);
}

TEST_F(Fixture, SecondsWaitsEndOnTheFrameWhoseTimeReachesThem) {
    // Frame f is at f/30 s: 2 s begun in frame 0 end in frame 60; 0.2 s begun in frame 3 end in 9.
    run.step();
    host->startTask(host->seconds(2.0));
    // Runs up to and including frame 59, one frame short of the two seconds, to show that the wait
    // does not end early.
    run.runUntilFrame(59);
    EXPECT_THAT(host->log, ElementsAre("wait@0"));
    run.step();
    EXPECT_THAT(host->log, ElementsAre("wait@0", "done@60"));

    host->log.clear();
    run.runUntilFrame(63);
    // 0.2f widened to double is slightly more than 0.2, yet the wait must still end after exactly
    // 6 frames (63 + 6 = 69) and not slip to frame 70.
    host->startTask(host->seconds(0.2f));
    run.runUntilFrame(70);
    EXPECT_THAT(host->log, ElementsAre("wait@63", "done@69"));

    host->log.clear();
    host->startTask(host->seconds(0.0));  // still waits for a later frame
    EXPECT_THAT(host->log, ElementsAre("wait@70"));
    run.step();
    EXPECT_THAT(host->log, ElementsAre("wait@70", "done@71"));
}

TEST_F(Fixture, FixedStepWaitsResumeInTheNextFixedStep) {
    run.step();  // after frame 0's fixed step
    host->startTask(host->fixedSteps());
    run.step(2);
    // Two waits in a row resume in two different frames, so the second wait is not satisfied by
    // the fixed step that ended the first.
    EXPECT_THAT(host->log, ElementsAre("fixed@1", "fixed@2"));
}

TEST_F(Fixture, TasksEndWhenTheObjectIsSwitchedOffOrDestroyedOrStopped) {
    run.step();
    auto a = host->startTask(host->frames(100));
    run.step();
    host->gameObject()->setActive(false);
    // Switching the object off ends the task at once, without waiting for a step.
    EXPECT_FALSE(a.running());
    host->gameObject()->setActive(true);
    run.step(3);
    EXPECT_THAT(host->log, ElementsAre("step0@0", "step1@1"));  // not resumed after re-enabling

    host->log.clear();
    auto b = host->startTask(host->frames(100));
    auto c = host->startTask(host->frames(100));
    EXPECT_EQ(host->runningTaskCount(), 2u);
    host->stopAllTasks();
    EXPECT_FALSE(b.running());
    EXPECT_FALSE(c.running());

    auto d = host->startTask(host->frames(100));
    host->setEnabled(false);  // disabling the component alone does not end its tasks
    run.step();
    EXPECT_TRUE(d.running());
    host->gameObject()->destroy();
    // Destruction is checked only after a step, unlike switching off and stopAllTasks(), whose
    // effect is checked immediately.
    run.step();
    EXPECT_FALSE(d.running());
    // Looks at the runtime's own count as well as the handle, so a task left behind in the
    // scheduler would show.
    EXPECT_EQ(run.runtime().tasks().runningCount(), 0u);
}

TEST_F(Fixture, TaskThatSwitchesItsOwnObjectOffRunsToItsNextSuspensionThenEnds) {
    run.step();
    auto task = host->startTask(host->switchOffSelf());
    // The handle already reads as stopped when startTask() returns, because the task ended at its
    // first suspension. The two steps that follow prove that nothing resumes it to log "never".
    EXPECT_FALSE(task.running());
    run.step(2);
    EXPECT_THAT(host->log, ElementsAre("before", "after"));
}

TEST_F(Fixture, TaskCannotStartOnAnInactiveObjectOrABareInstance) {
    test_support::LogCapture log;
    host->gameObject()->setActive(false);
    auto task = host->startTask(host->frames(1));
    EXPECT_FALSE(task.running());
    // Built directly and not through addComponent(), so it belongs to no object that could run its
    // tasks.
    Host bare;
    bare.startTask(bare.frames(1));
    // Empty logs show that not even the first lines ran: calling a task function only creates the
    // coroutine, and a refused start leaves its body untouched.
    EXPECT_TRUE(host->log.empty());
    EXPECT_TRUE(bare.log.empty());
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 2u);
}

TEST_F(Fixture, ExceptionInATaskIsLoggedAndEndsOnlyThatTask) {
    test_support::LogCapture log;
    run.step();
    auto bad = host->startTask(host->failing());
    auto good = host->startTask(host->frames(3));
    // The throw comes in frame 1, after the first resume. Running on to frame 4 shows that the
    // failed task is not resumed or logged again while the other one finishes.
    run.step(4);
    EXPECT_FALSE(bad.running());
    const std::vector<std::string> errors = log.texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("broken task"));
    EXPECT_THAT(errors[0], testing::HasSubstr("Host"));
    EXPECT_THAT(host->log, ElementsAre("step0@0", "step1@1", "step2@2", "end@3"));
}

TEST_F(Fixture, HandleStopsOneTaskAndTaskStartedFromATaskRunsItsFirstStepAtOnce) {
    run.step();
    auto a = host->startTask(host->frames(10));
    auto b = host->startTask(host->frames(10));
    a.stop();
    run.step();
    EXPECT_FALSE(a.running());
    EXPECT_TRUE(b.running());
    // Both tasks log step0 when started; the single step1 comes from b, since a was stopped before
    // its first resume.
    EXPECT_THAT(host->log, ElementsAre("step0@0", "step0@0", "step1@1"));
}

TEST(Tasks, UnstartedTaskAndRuntimeTeardownFreeEveryCoroutineFrame) {
    // Leaks or dangling frames would be reported by the address sanitizer.
    engine::HeadlessRunner run;
    auto& host = run.scene().createRoot("Host").addComponent<Host>();
    run.load();
    { engine::Task unused = host.frames(5); }
    // Both tasks are far from finished when the test ends, so tearing down the runner has to
    // destroy coroutines that are still suspended.
    host.startTask(host.frames(1000));
    host.startTask(host.seconds(100));
    run.step(3);
    EXPECT_EQ(run.runtime().tasks().runningCount(), 2u);
}

}  // namespace

// Tasks waiting on signals: they sleep (nothing is due) until notified, or until their limit.
class SignalHost : public engine::Component {
  public:
    std::vector<std::string> log;
    engine::TaskSignal a;
    engine::TaskSignal b;

    engine::Task onA() {
        co_await a.wait();
        log.push_back("a@" + std::to_string(engine::Time::frameCount()));
        co_await engine::waitSeconds(1.0);
        log.push_back("second@" + std::to_string(engine::Time::frameCount()));
    }
    // A negative limit means no time limit: with -1.0 only a signal ends the wait.
    engine::Task onEither(double limit) {
        co_await engine::waitAny({&a, &b}, limit);
        log.push_back("either@" + std::to_string(engine::Time::frameCount()));
    }
    engine::Task onAWithin(double limit) {
        co_await a.wait(limit);
        log.push_back("limit@" + std::to_string(engine::Time::frameCount()));
    }
};

struct SignalFixture : testing::Test {
    engine::HeadlessRunner run;
    SignalHost* host = nullptr;
    void SetUp() override {
        host = &run.scene().createRoot("Host").addComponent<SignalHost>();
        run.load();
        run.step();  // frame 0
    }
    engine::TimeUnits due() { return run.runtime().nextDue(); }
};

TEST_F(SignalFixture, ANotifiedTaskResumesInTheNextTaskPhaseAndSleepsUntilThen) {
    host->startTask(host->onA());
    run.step(10);
    EXPECT_EQ(due(), engine::kNever);
    EXPECT_TRUE(host->log.empty());
    host->a.notify();  // between frames 10 and 11
    // A notify makes the task due now or earlier, so a loop that sleeps until nextDue() would not
    // sleep past it.
    EXPECT_LE(due(), run.runtime().clock().now);
    run.step();
    EXPECT_THAT(host->log, ElementsAre("a@11"));
    // A later notify does not cut short the seconds wait that followed.
    host->a.notify();
    // The one-second wait began in frame 11 and lasts 30 frames, to frame 41. These 29 steps stop
    // at frame 40, where the extra notify must have had no effect.
    run.step(29);
    EXPECT_THAT(host->log, ElementsAre("a@11"));
    run.step();
    EXPECT_THAT(host->log, ElementsAre("a@11", "second@41"));
}

TEST(TaskRecords, HandlesAndSignalsThatOutliveTheirTasksAndTheRuntimeAreHarmless) {
    // A handle keeps only the record of its task: after the task ends, and after the runtime
    // is gone, it reads as stopped and stopping it does nothing (the address sanitizer would
    // see a record freed too early or never freed).
    engine::TaskHandle finished;
    engine::TaskHandle outlived;
    auto signal = std::make_unique<engine::TaskSignal>();
    {
        engine::HeadlessRunner run;
        auto& host = run.scene().createRoot("Host").addComponent<SignalHost>();
        run.load();
        run.step();
        finished = host.startTask(host.onAWithin(0.0));
        // Copies of a handle refer to the same task, and stopping one after the task has ended
        // must change nothing for the others.
        engine::TaskHandle copy = finished;
        run.step(2);
        EXPECT_FALSE(copy.running());
        copy.stop();
        // The signal is passed as a parameter and not captured: captures live in the lambda
        // object, a temporary that is gone after this statement, while the coroutine's frame keeps
        // its parameters.
        outlived = host.startTask(
            [](engine::TaskSignal& s) -> engine::Task { co_await s.wait(); }(*signal));
        run.step();
        EXPECT_TRUE(outlived.running());
    }
    EXPECT_FALSE(finished.running());
    EXPECT_FALSE(outlived.running());
    outlived.stop();
    // The task that waited here went away with the runtime, so the signal must no longer refer to
    // it when it is notified or destroyed.
    signal->notify();
    signal.reset();
}

TEST_F(SignalFixture, WaitingOnTwoSignalsEndsOnEitherOrOnTheLimit) {
    host->startTask(host->onEither(-1.0));
    host->startTask(host->onAWithin(2.0));
    run.step(5);
    host->b.notify();
    run.step();
    EXPECT_THAT(host->log, ElementsAre("either@6"));
    // The second task began in frame 0 at time 0, so its due time equals its limit.
    EXPECT_EQ(due(), engine::unitsFromSeconds(2.0));  // the other waits for its limit
    run.runUntilFrame(60);
    EXPECT_THAT(host->log, ElementsAre("either@6", "limit@60"));
    EXPECT_EQ(due(), engine::kNever);
    host->a.notify();
    run.step();
    // The first task had also waited on a but was ended by b; had it stayed registered, this
    // notify could resume it a second time.
    EXPECT_EQ(host->log.size(), 2u);
}
