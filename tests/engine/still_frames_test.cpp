// When the frame loop may sleep: Runtime::nextDue is the current time while anything runs every
// frame, the end of the earliest seconds wait while only those wait, and never otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/asset_queue.hpp"
#include "engine/game_object.hpp"
#include "engine/headless_runner.hpp"
#include "engine/layout_rect.hpp"
#include "engine/main_queue.hpp"
#include "engine/particle_effect.hpp"
#include "engine/task.hpp"
#include "engine/tween.hpp"

namespace {

// An update that counts its calls. keysOnly is read afresh each time updatesWithoutInput() is
// asked, so a test can flip it between two due() calls with no frame in between.
struct Updater : engine::Component {
    Updater() : engine::Component(Kind::Other) {}
    bool keysOnly = false;
    int updates = 0;

  protected:
    void update() override { ++updates; }
    bool updatesWithoutInput() const override { return !keysOnly; }
};

struct Host : engine::Component {
    Host() : engine::Component(Kind::Other) {}
    // Static and taking its argument by value, so the coroutine frame holds all it needs and
    // refers to no Host. With frames = 0 it ends without waiting at all.
    static engine::Task waitFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            co_await engine::nextFrame();
        }
    }
    static engine::Task waitFor(double seconds) { co_await engine::waitSeconds(seconds); }
};

struct StillFrames : testing::Test {
    engine::HeadlessRunner run;
    engine::GameObject* object = nullptr;
    Host* host = nullptr;

    void SetUp() override {
        object = &run.scene().createRoot("Object");
        object->addComponent<engine::LayoutRect>();
        host = &object->addComponent<Host>();
        run.load();
        run.step(2);  // start steps and first updates done
    }
    engine::TimeUnits now() { return run.runtime().clock().now; }
    engine::TimeUnits due() { return run.runtime().nextDue(); }
};

TEST_F(StillFrames, AnEmptySceneSleepsAndEachKindOfWorkKeepsItAwakeUntilItEnds) {
    ASSERT_EQ(due(), engine::kNever);
    struct Case {
        std::string name;
        std::function<void(StillFrames&)> begin;
        int framesAwake;  // frames after which it is still again
    };
    // The cases share one scene and run in order, so each has to leave it still before the next
    // begins; otherwise leftover work would keep the next one awake for the wrong reason.
    const Case cases[] = {
        {"task waiting for frames", [](StillFrames& t) { t.host->startTask(Host::waitFrames(3)); },
         3},
        {"tween", [](StillFrames& t) { engine::moveAnchorX(*t.object->rect(), 50.0f, 0.2f); }, 6},
        {"queued tap",
         [](StillFrames& t) {
             t.run.tap({1, 1});
         },
         1},
        {"playing effect",
         [](StillFrames& t) {
             auto& effect = t.object->addComponent<engine::ParticleEffect>();
             effect.settings().duration = 0.1f;
             effect.settings().lifetime = 0.1f;
             effect.play();
         },
         10},
        {"asset made in slices",
         [](StillFrames& t) {
             t.run.runtime().assets().submit(engine::assetJob([] { return 1; }, [](int) {}));
         },
         1},
        {"destroy pending", [](StillFrames& t) { t.object->createChild("Gone").destroy(); }, 1},
        {"call posted by another thread",
         [](StillFrames& t) {
             // The thread is joined before due() is read, so the post has certainly happened by
             // then. Only the post is made off the main thread; the task itself starts when the
             // next step runs the queue.
             std::thread([queue = t.run.runtime().mainQueue(), host = t.host] {
                 queue->post([host] { host->startTask(Host::waitFrames(2)); });
             }).join();
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.begin(*this);
        if (c.framesAwake > 0) {
            EXPECT_EQ(due(), now());
        }
        // Thirty steps bound the wait: a case that never settles leaves the loop and fails the
        // check below instead of hanging the test.
        for (int i = 0; i < 30 && due() != engine::kNever; ++i) {
            run.step();
        }
        EXPECT_EQ(due(), engine::kNever);
    }
}

TEST_F(StillFrames, AnUpdateKeepsItAwakeUnlessItOnlyReadsKeys) {
    auto& updater = object->addComponent<Updater>();
    run.step(2);
    EXPECT_EQ(due(), now());
    updater.keysOnly = true;
    EXPECT_EQ(due(), engine::kNever);
    // Pending input calls for a frame even though the updater has just said it needs none without
    // input.
    run.key(engine::Key::Escape);
    EXPECT_EQ(due(), now());
    const int before = updater.updates;
    run.step();
    EXPECT_EQ(updater.updates, before + 1);  // still updated in every frame that runs
}

TEST_F(StillFrames, OnlySecondsWaitsLeftMeanSleepingUntilTheEarliestEnds) {
    // The longer wait is started first, so the 0.5 s expected below cannot come merely from taking
    // the first wait started.
    host->startTask(Host::waitFor(2.0));
    host->startTask(Host::waitFor(0.5));
    const engine::TimeUnits began = now();
    EXPECT_EQ(due(), began + engine::unitsFromSeconds(0.5));
    // A jump to that time (a loop that slept) resumes the wait in that frame.
    run.runtime().step(engine::unitsFromSeconds(0.5));
    EXPECT_EQ(due(), began + engine::unitsFromSeconds(2.0));
    host->startTask(Host::waitFrames(1));
    EXPECT_EQ(due(), now());
    // 0.5 + 1.5 = 2.0 seconds since began, so this single step ends the long wait, and the
    // one-frame wait started above ends in it too.
    run.runtime().step(engine::unitsFromSeconds(1.5));
    EXPECT_EQ(due(), engine::kNever);
}

TEST_F(StillFrames, WhileTheGameIsHeldOnlyTheKeptSubtreeCallsForFrames) {
    engine::GameObject& overlay = run.scene().createRoot("Overlay");
    auto& overlayHost = overlay.addComponent<Host>();
    run.step();
    // The held game has a tween, an update and a task waiting for frames: all stand still.
    engine::moveAnchorX(*object->rect(), 50.0f, 1.0f);
    object->addComponent<Updater>();
    host->startTask(Host::waitFrames(100));
    run.step(2);
    ASSERT_EQ(due(), now());
    run.runtime().holdGameExcept(overlay);
    EXPECT_EQ(due(), engine::kNever);
    // The overlay's own wait wakes it.
    overlayHost.startTask(Host::waitFor(1.0));
    EXPECT_EQ(due(), now() + engine::unitsFromSeconds(1.0));
    // Once released, the tween, the update and the task that stood still ask for frames again, and
    // that comes before the overlay's later wake time.
    run.runtime().releaseGameHold();
    EXPECT_EQ(due(), now());
}

}  // namespace

TEST(MainQueue, PostedCallsRunOnceInOrderAtTheStartOfTheNextFrame) {
    engine::HeadlessRunner run;
    run.load();
    run.step();
    std::vector<int> ran;
    const auto queue = run.runtime().mainQueue();
    // ran needs no lock: this thread only posts the calls, and they touch ran later, inside
    // run.step() on the test's own thread. The join makes sure all three are queued before the
    // checks.
    std::thread([queue, &ran] {
        for (int i = 1; i <= 3; ++i) {
            queue->post([&ran, i] { ran.push_back(i); });
        }
    }).join();
    EXPECT_TRUE(ran.empty());
    run.step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    run.step();
    EXPECT_EQ(ran.size(), 3u);
    // A call that posts another leaves it for the frame after.
    queue->post([queue, &ran] {
        // Posted before 4 is added, yet 5 has to come a frame later. Were it run in the same
        // frame, ran would already end in 5 after the first step below, not in 4.
        queue->post([&ran] { ran.push_back(5); });
        ran.push_back(4);
    });
    run.step();
    EXPECT_EQ(ran.back(), 4);
    run.step();
    EXPECT_EQ(ran.back(), 5);
}
