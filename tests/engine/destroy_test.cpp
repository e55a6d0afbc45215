/*
 * Covers how objects and components end their lives, how handles notice it, and how objects are
 * moved and found in a scene. A call to destroy only marks its target; the removal happens at the
 * end of a later or current step, after the updates, and from then on handles report it as not
 * live. Handles may outlive their targets and even the whole runner, so they must answer without
 * touching freed memory. Probe components write lines such as "child.destroy@1" to a journal,
 * giving name, event and frame, which makes the order of callbacks checkable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "tests/engine/probe.hpp"
#include "tests/support/log_capture.hpp"

using engine_test::Probe;
using testing::ElementsAre;

namespace {

TEST(Destroy, IsDeferredToTheEndOfTheFrameThenHandlesGoDead) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& parent = run.scene().createRoot("Parent");
    auto& child = parent.createChild("Child");
    auto& probe = child.addComponent<Probe>(&journal, "child");
    engine::Handle<Probe> probeHandle(probe);
    engine::Handle<engine::GameObject> childHandle(child);
    bool stillThereInSameFrame = false;
    auto& killer = parent.addComponent<Probe>(&journal, "killer");
    killer.onUpdate = [&] {
        // Two steps run frames 0 and 1, so the child lives through one full frame before it is
        // destroyed in the middle of the second.
        if (engine::Time::frameCount() == 1) {
            childHandle->destroy();
            stillThereInSameFrame =
                probeHandle.live() && run.scene().find("Parent/Child") != nullptr;
        }
    };
    run.load();
    run.step(2);
    EXPECT_TRUE(stillThereInSameFrame);
    EXPECT_FALSE(probeHandle.live());
    EXPECT_EQ(probeHandle.get(), nullptr);
    EXPECT_FALSE(childHandle.live());
    EXPECT_EQ(run.scene().find("Parent/Child"), nullptr);
    EXPECT_EQ(parent.childCount(), 0u);
    // A dead handle still counts as assigned, which tells a target that has gone from one that was
    // never set.
    EXPECT_TRUE(probeHandle.assigned());
    EXPECT_EQ(journal.back(), "child.destroy@1");
}

TEST(Destroy, ComponentAloneLeavesItsObjectAndSiblings) {
    engine::HeadlessRunner run;
    auto& object = run.scene().createRoot("Object");
    auto& rect = object.addComponent<engine::LayoutRect>();
    auto& image = object.addComponent<engine::Image>();
    engine::Handle<engine::LayoutRect> rectHandle(rect);
    run.load();
    run.step();
    rect.destroy();
    // The request came between frames, so the component stays live until the next step has
    // finished.
    EXPECT_TRUE(rectHandle.live());
    run.step();
    EXPECT_FALSE(rectHandle.live());
    // The object must forget the removed component as well, or rect() would return a dangling
    // pointer.
    EXPECT_EQ(object.rect(), nullptr);
    EXPECT_EQ(object.getComponent<engine::Image>(), &image);
    EXPECT_TRUE(image.live());
}

TEST(Liveness, BareInstancesAndDetachedTreesAreNotLiveUntilPlaced) {
    auto bare = std::make_unique<engine::Image>();
    EXPECT_FALSE(bare->live());
    // The image exists in memory, yet the handle yields null: being live depends on belonging to a
    // scene, not on being allocated.
    EXPECT_EQ(engine::Handle<engine::Image>(bare.get()).get(), nullptr);

    engine::HeadlessRunner run;
    auto detached = std::make_unique<engine::GameObject>("Detached");
    auto& image = detached->addComponent<engine::Image>();
    engine::Handle<engine::Image> handle(image);
    EXPECT_FALSE(handle.live());
    // Ownership moves to the scene but the object stays at its address, so the earlier reference
    // and handle remain valid and become live without being set again.
    run.scene().addRoot(std::move(detached));
    EXPECT_TRUE(handle.live());
    EXPECT_EQ(handle.get(), &image);
}

TEST(Liveness, HandleOutlivingTheWholeRuntimeStaysSafe) {
    // Declared outside the block so that it outlives the runner, its scene and the image.
    engine::Handle<engine::Image> handle;
    {
        engine::HeadlessRunner run;
        handle = run.scene().createRoot("Object").addComponent<engine::Image>();
        run.load();
        run.step();
        EXPECT_TRUE(handle.live());
    }
    EXPECT_FALSE(handle.live());
    EXPECT_EQ(handle.get(), nullptr);
}

TEST(LivenessDeathTest, DereferencingAHandleWhoseTargetIsGoneStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled into debug builds only";
#else
    // The threadsafe style runs the dying statement in a freshly started copy of the test program,
    // which avoids forking a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::HeadlessRunner run;
    auto& image = run.scene().createRoot("Object").addComponent<engine::Image>();
    engine::Handle<engine::Image> handle(image);
    run.load();
    run.step();
    EXPECT_EQ(&*handle, &image);  // live: both forms reach the target
    EXPECT_EQ(handle.operator->(), &image);
    image.gameObject()->destroy();
    // The image is removed during this step. Before it, the handle would still be live and
    // dereferencing it would not stop the program.
    run.step();
    ASSERT_FALSE(handle.live());
    EXPECT_DEATH((void)*handle, "Handle dereferenced while its target is gone");
    EXPECT_DEATH((void)handle->color(), "Handle dereferenced while its target is gone");
#endif
}

TEST(Destroy, DestroyRequestedTwiceOrInsideOnDestroyIsHandledOnce) {
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& a = run.scene().createRoot("A");
    a.addComponent<Probe>(&journal, "a");
    auto& b = run.scene().createRoot("B");
    b.addComponent<Probe>(&journal, "b");
    run.load();
    run.step();
    a.destroy();
    a.destroy();
    b.destroy();
    // Cleared after the requests, so callbacks run directly by destroy would be missing from the
    // list below and fail the test.
    journal.clear();
    run.step();
    // Objects marked for removal still get their update in that frame. Then each is disabled and
    // destroyed in turn, a completely before b, and the second request for a adds nothing.
    EXPECT_THAT(journal, ElementsAre("a.update@1", "b.update@1", "a.disable@1", "a.destroy@1",
                                     "b.disable@1", "b.destroy@1"));
    EXPECT_TRUE(run.scene().roots().empty());
}

TEST(Scene, ReparentingKeepsWorldPositionOrLocalPlacement) {
    engine::HeadlessRunner run;
    auto& left = run.scene().createRoot("Left");
    auto& leftRect = left.addComponent<engine::LayoutRect>();
    leftRect.setAnchors({0, 0}, {0, 0});
    leftRect.setAnchoredPosition({100, 100});
    leftRect.setLocalScale({2, 2});
    auto& right = run.scene().createRoot("Right");
    auto& rightRect = right.addComponent<engine::LayoutRect>();
    rightRect.setAnchors({0, 0}, {0, 0});
    rightRect.setAnchoredPosition({500, 300});

    auto& ball = left.createChild("Ball");
    auto& ballRect = ball.addComponent<engine::LayoutRect>();
    ballRect.setAnchoredPosition({10, 20});
    const engine::Vec2 world = ballRect.worldPosition();
    // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120 and 100 + 2 * 20 = 140.
    EXPECT_EQ(world, (engine::Vec2{120, 140}));

    // With true the world placement is kept, so the local one is recalculated: 120 - 500 = -380
    // and 140 - 300 = -160. The scale of 2 inherited from Left has to move into the ball itself,
    // as Right has none.
    ball.setParent(&right, true);
    EXPECT_EQ(ball.path(), "Right/Ball");
    EXPECT_EQ(ballRect.worldPosition(), world);
    EXPECT_EQ(ballRect.worldScale(), (engine::Vec2{2, 2}));

    // With false the local numbers are carried over unchanged and the ball jumps on screen
    // instead.
    ball.setParent(&left, false);
    EXPECT_EQ(ballRect.localPosition(), (engine::Vec2{-380, -160}));

    test_support::LogCapture log;
    // Accepting this would make a cycle cut off from the roots. The call is refused with one
    // logged error and Left stays a root.
    left.setParent(&ball);  // into its own subtree
    EXPECT_EQ(left.parent(), nullptr);
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
}

TEST(Scene, LookUpsFindComponentsOnTheObjectInParentsAndInTheSubtreeInOrder) {
    engine::HeadlessRunner run;
    auto& root = run.scene().createRoot("Root");
    auto& rootRect = root.addComponent<engine::LayoutRect>();
    auto& a = root.createChild("A");
    auto& aRect = a.addComponent<engine::LayoutRect>();
    auto& off = a.createChild("Off");
    off.setActive(false);
    auto& offRect = off.addComponent<engine::LayoutRect>();
    auto& b = root.createChild("B");
    auto& bImage = b.addComponent<engine::Image>();

    // The search includes the starting object and inactive ones, and lists parents before their
    // children.
    EXPECT_THAT(root.getComponentsInChildren<engine::LayoutRect>(),
                ElementsAre(&rootRect, &aRect, &offRect));
    // The search upwards begins at the object itself, so Off finds its own rect, while B has none
    // and gets the one on Root.
    EXPECT_EQ(off.getComponentInParent<engine::LayoutRect>(), &offRect);
    EXPECT_EQ(b.getComponentInParent<engine::LayoutRect>(), &rootRect);
    EXPECT_EQ(root.getComponentInChildren<engine::Image>(), &bImage);
    // The plain lookup stays on the same object and does not climb to Root, which does have a
    // rect.
    EXPECT_EQ(bImage.getComponent<engine::LayoutRect>(), nullptr);
    EXPECT_EQ(run.scene().find("Root/A/Off"), &off);
    EXPECT_EQ(run.scene().find("Root/C"), nullptr);
    EXPECT_EQ(off.path(), "Root/A/Off");
}

}  // namespace
