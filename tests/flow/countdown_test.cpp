#include <gtest/gtest.h>

#include "common/game_enums.hpp"
#include "engine/particle_effect.hpp"
#include "engine/text_label.hpp"
#include "flow/limit_manager.hpp"
#include "tests/flow/flow_scene.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

using flow_test::FlowScene;

// The time label with its manager and the warning effect, in a scene of their own. The end of
// the countdown at 0 needs the whole game (it opens the game-over screen) and is tested there.
struct CountdownScene {
    FlowScene scene;
    engine::GameObject* labelObject = nullptr;
    engine::TextLabel* label = nullptr;
    LimitManager* limit = nullptr;
    engine::GameObject* warning = nullptr;

    CountdownScene() {
        labelObject = &scene.root().createChild("Time");
        label = &labelObject->addComponent<engine::TextLabel>();
        limit = &labelObject->addComponent<LimitManager>();
        warning = &scene.root().createChild("Warning");
        limit->limit_particle_ = &warning->addComponent<engine::ParticleEffect>();
        warning->setActive(false);
        scene.load();
        scene.step();  // frame 0
    }

    void startTimeGame() {
        limit->ResetLimitTime(false);
        limit->ShowLimitTime();
        limit->OnStartGame();
    }
    std::int64_t frame() { return scene.run().frame(); }
    void runUntil(std::int64_t frame) { scene.run().runUntilFrame(frame); }
};

TEST(Countdown, TicksOnceASecondWithNoTickAtItsStart) {
    CountdownScene s;
    s.startTimeGame();
    EXPECT_EQ(s.label->text(), "Time : 30");
    EXPECT_TRUE(s.limit->IsCounting());

    s.runUntil(29);
    EXPECT_EQ(s.label->text(), "Time : 30");
    s.runUntil(30);
    EXPECT_EQ(s.label->text(), "Time : 29");
    s.runUntil(59);
    EXPECT_EQ(s.limit->RemainingTime(), 29);
    s.runUntil(60);
    EXPECT_EQ(s.limit->RemainingTime(), 28);
    s.runUntil(300);
    EXPECT_EQ(s.limit->RemainingTime(), 20);
}

TEST(Countdown, HoldsWhileThePauseScreenIsOnTopButFinishesTheTickItWaitsFor) {
    CountdownScene s;
    s.startTimeGame();
    ScreenStackController& stack = ScreenStackController::getInstance();
    stack.addStack(EnumScreen::GAME);

    s.runUntil(10);
    stack.addStack(EnumScreen::GAME_PAUSE);  // during the first one-second wait
    s.runUntil(30);
    EXPECT_EQ(s.limit->RemainingTime(), 29);  // that wait still ends with its tick
    s.runUntil(200);
    EXPECT_EQ(s.limit->RemainingTime(), 29);  // then the count stands still

    stack.removeEqualsPop(EnumScreen::GAME_PAUSE);
    // The next frame chooses a one-second wait again.
    s.runUntil(230);
    EXPECT_EQ(s.limit->RemainingTime(), 29);
    s.runUntil(231);
    EXPECT_EQ(s.limit->RemainingTime(), 28);
}

TEST(Countdown, WarningFollowsTheCountBeforeEachTick) {
    CountdownScene s;
    s.startTimeGame();
    s.limit->RemainingTime(15);

    s.runUntil(30);  // 15 -> 14: not below 15 at the start of the tick
    EXPECT_EQ(s.limit->RemainingTime(), 14);
    EXPECT_FALSE(s.warning->activeSelf());
    s.runUntil(60);  // 14 -> 13
    EXPECT_EQ(s.limit->RemainingTime(), 13);
    EXPECT_TRUE(s.warning->activeSelf());

    // A bonus is followed only at the next tick.
    s.limit->IncreaseValue(20);
    EXPECT_EQ(s.limit->RemainingTime(), 33);
    EXPECT_TRUE(s.warning->activeSelf());
    s.runUntil(90);
    EXPECT_EQ(s.limit->RemainingTime(), 32);
    EXPECT_FALSE(s.warning->activeSelf());

    // Hiding the label switches the warning off too.
    s.limit->RemainingTime(5);
    s.runUntil(120);
    EXPECT_TRUE(s.warning->activeSelf());
    s.limit->HideLimitTime();
    EXPECT_FALSE(s.warning->activeSelf());
    EXPECT_FALSE(s.labelObject->activeSelf());
}

TEST(Countdown, OnlyOneRunsAndItEndsWhenStoppedOrHidden) {
    CountdownScene s;
    s.startTimeGame();
    s.runUntil(15);
    // A second start (a restart) replaces the running countdown instead of adding one.
    s.startTimeGame();
    s.runUntil(44);
    EXPECT_EQ(s.limit->RemainingTime(), 30);
    s.runUntil(45);
    EXPECT_EQ(s.limit->RemainingTime(), 29);
    s.runUntil(75);
    EXPECT_EQ(s.limit->RemainingTime(), 28);

    s.limit->StopCountdown();
    EXPECT_FALSE(s.limit->IsCounting());
    s.runUntil(200);
    EXPECT_EQ(s.limit->RemainingTime(), 28);

    s.startTimeGame();
    EXPECT_TRUE(s.limit->IsCounting());
    s.limit->HideLimitTime();
    EXPECT_FALSE(s.limit->IsCounting());
    s.runUntil(400);
    EXPECT_EQ(s.limit->RemainingTime(), 30);
}

}  // namespace
