/*
 * Checks the order in which the engine calls component callbacks, from creation through frames to
 * quitting. Each test builds a scene in a HeadlessRunner, attaches Probe components that append to
 * one journal, then loads and steps the runner and compares the journal, whole or filtered, with
 * an exact list. The journal is declared before the runner, so it outlives the probes that hold a
 * pointer to it. What happens during load is stamped frame -1, and the first step is frame 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/headless_runner.hpp"
#include "engine/layout_rect.hpp"
#include "engine/task.hpp"
#include "engine/tween.hpp"
#include "tests/engine/probe.hpp"

using engine_test::Probe;
using testing::ElementsAre;

namespace {

// Matches step anywhere in a line and keeps the journal's order, so a caller may pass a name
// prefix such as "late." or a step such as "quit".
std::vector<std::string> only(const std::vector<std::string>& journal, std::string_view step) {
    std::vector<std::string> out;
    for (const auto& line : journal) {
        if (line.find(step) != std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

TEST(Lifecycle, CreationStepsOfTheWholeSceneRunBeforeAnyStartAndInactiveObjectsAwakeToo) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& root = run.scene().createRoot("Root");
    root.addComponent<Probe>(&journal, "a");
    auto& hidden = root.createChild("Hidden");
    // Switched off before its probe is added, so the probe gets its awake during load but no
    // enable, start or update.
    hidden.setActive(false);
    hidden.addComponent<Probe>(&journal, "hidden");
    root.createChild("B").addComponent<Probe>(&journal, "b");

    run.load();
    // Awakes run parent first, then children in creation order. Enables form a second pass after
    // the last awake instead of being paired with each one.
    EXPECT_THAT(journal, ElementsAre("a.awake@-1", "hidden.awake@-1", "b.awake@-1", "a.enable@-1",
                                     "b.enable@-1"));
    journal.clear();
    run.step();
    EXPECT_THAT(journal, ElementsAre("a.start@0", "b.start@0", "a.update@0", "b.update@0"));
}

TEST(Lifecycle, StartRunsOnceJustBeforeTheFirstFrameAsAnActiveEnabledComponent) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& object = run.scene().createRoot("Object");
    auto& probe = object.addComponent<Probe>(&journal, "p");
    probe.setEnabled(false);
    run.load();
    run.step(2);
    EXPECT_TRUE(journal == std::vector<std::string>{"p.awake@-1"});

    journal.clear();
    probe.setEnabled(true);  // between frames 1 and 2
    run.step();
    // Going off and on between frames reports disable and enable at once, stamped with the
    // finished frame 2. No second start follows.
    object.setActive(false);
    object.setActive(true);
    run.step();
    EXPECT_THAT(journal, ElementsAre("p.enable@1", "p.start@2", "p.update@2", "p.disable@2",
                                     "p.enable@2", "p.update@3"));
}

TEST(Lifecycle, ComponentEnabledDuringUpdatesStartsInTheNextFrame) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& trigger = run.scene().createRoot("Trigger").addComponent<Probe>(&journal, "t");
    auto& late = run.scene().createRoot("Late");
    late.setActive(false);
    late.addComponent<Probe>(&journal, "late");
    // This runs in frame 0's update phase, after its start phase has passed, so enable is stamped
    // 0 while start and update wait for frame 1.
    trigger.onUpdate = [&] { late.setActive(true); };
    run.load();
    run.step(2);
    EXPECT_THAT(only(journal, "late."),
                ElementsAre("late.awake@-1", "late.enable@0", "late.start@1", "late.update@1"));
}

TEST(Lifecycle, TemplateCopyAwakesAtOnceAndStartsInTheNextStartPhase) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& spawner = run.scene().createRoot("Spawner").addComponent<Probe>(&journal, "spawner");
    const engine::Template ball([&journal] {
        auto root = std::make_unique<engine::GameObject>("Ball");
        root->addComponent<Probe>(&journal, "ball");
        root->createChild("Off").setActive(false);
        root->child(0)->addComponent<Probe>(&journal, "off");
        return root;
    });
    engine::GameObject* copy = nullptr;
    spawner.onUpdate = [&] {
        // Only the first update spawns a copy; spawning in frame 1 as well would add more ball
        // lines and break the exact lists below.
        if (copy == nullptr) {
            copy = run.scene().instantiate(ball, spawner.gameObject());
            journal.push_back("made");
        }
    };
    run.load();
    run.step(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->path(), "Spawner/Ball");
    EXPECT_TRUE(copy->getComponent<Probe>()->live());
    EXPECT_THAT(only(journal, "ball."),
                ElementsAre("ball.awake@0", "ball.enable@0", "ball.start@1", "ball.update@1"));
    EXPECT_THAT(only(journal, "off."), ElementsAre("off.awake@0"));
}

TEST(Lifecycle, FramePhasesRunInTheDocumentedOrder) {
    // Starts, fixed step, taps, updates, tasks, tweens, destroys: each records itself in frame 1.
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& canvas = run.scene().createRoot("Canvas");
    // Corner anchors with a zero size delta stretch the canvas over the whole screen, which puts
    // its middle, where the button sits, at the tapped point 540, 960.
    canvas.addComponent<engine::LayoutRect>().setAnchors({0, 0}, {1, 1});
    canvas.getComponent<engine::LayoutRect>()->setSizeDelta({0, 0});
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::PointerHitTester>();
    auto& buttonObject = canvas.createChild("Button");
    buttonObject.addComponent<engine::LayoutRect>();
    auto& button = buttonObject.addComponent<engine::Button>();
    button.onClick().add([&] { journal.push_back("tap"); });

    auto& driver = canvas.addComponent<Probe>(&journal, "driver");
    auto& doomed = run.scene().createRoot("Doomed").addComponent<Probe>(&journal, "doomed");
    // The journal is passed as a pointer parameter because a coroutine frame copies its
    // parameters, while the captures of a temporary lambda would be gone after the first
    // suspension.
    struct Tasks {
        static engine::Task fixed(std::vector<std::string>* j) {
            co_await engine::nextFixedStep();
            j->push_back("fixed");
        }
        static engine::Task frame(std::vector<std::string>* j) {
            co_await engine::nextFrame();
            j->push_back("task");
        }
    };
    run.load();
    // Gets the starts of driver and doomed out of the way, so late is the only one left to start
    // in frame 1.
    run.step();  // frame 0
    driver.startTask(Tasks::fixed(&journal));
    driver.startTask(Tasks::frame(&journal));
    // With zero duration the tween completes the first time tweens are advanced, so its callback
    // marks that phase of frame 1.
    engine::moveAnchorX(*buttonObject.rect(), 10, 0.0f).onComplete([&] {
        journal.push_back("tween");
    });
    // Destroying between frames only marks the object: doomed still updates in frame 1 and gets
    // disable and destroy at the end of it.
    doomed.gameObject()->destroy();
    auto& late = run.scene().createRoot("Late").addComponent<Probe>(&journal, "late");
    (void)late;
    run.tap({540, 960});
    // Drops the lines of frame 0 and the awake and enable of Late, which came when its probe was
    // added, so only frame 1 is compared.
    journal.clear();
    run.step();  // frame 1
    EXPECT_THAT(journal, ElementsAre("late.start@1", "fixed", "tap", "driver.update@1",
                                     "doomed.update@1", "late.update@1", "task", "tween",
                                     "doomed.disable@1", "doomed.destroy@1"));
}

TEST(Lifecycle, QuitNotifiesEveryComponentBeforeTheTeardown) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    run.scene().createRoot("A").addComponent<Probe>(&journal, "a");
    auto& off = run.scene().createRoot("Off");
    off.setActive(false);
    off.addComponent<Probe>(&journal, "off");
    run.load();
    run.step();
    journal.clear();
    run.quit();
    // An inactive object is told of the quit too, but has no disable line because it was never
    // enabled. Both quit lines come before the first disable.
    EXPECT_THAT(journal, ElementsAre("a.quit@0", "off.quit@0", "a.disable@0", "a.destroy@0",
                                     "off.destroy@0"));
    EXPECT_TRUE(run.scene().roots().empty());
    run.step();  // a finished runtime runs no more frames
    EXPECT_EQ(run.frame(), 0);
}

TEST(Lifecycle, ApplicationQuitRequestedInAFrameShutsTheRunnerDownAfterThatFrame) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& probe = run.scene().createRoot("A").addComponent<Probe>(&journal, "a");
    // The request does not cut the frame short: frame 2 finishes, then the runner quits, and the
    // other seven of the ten steps run nothing.
    probe.onUpdate = [] {
        if (engine::Time::frameCount() == 2) {
            engine::Application::quit();
        }
    };
    run.load();
    run.step(10);
    EXPECT_EQ(run.frame(), 2);
    EXPECT_EQ(run.application().quitRequests, 1);
    EXPECT_THAT(only(journal, "quit"), ElementsAre("a.quit@2"));
}

TEST(Lifecycle, QuitAskedBetweenFramesRunsNoFurtherFrame) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    run.scene().createRoot("A").addComponent<Probe>(&journal, "a");
    run.load();
    run.step();
    engine::Application::quit();
    // The request is already pending here, so not even the first of these steps runs a frame, and
    // the quit line carries frame 0.
    run.step(3);
    EXPECT_EQ(run.frame(), 0);
    EXPECT_THAT(only(journal, "quit"), ElementsAre("a.quit@0"));
}

}  // namespace
