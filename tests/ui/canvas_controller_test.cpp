/*
 * Follows CanvasController frame by frame as it switches panels, fades the game, slides cards and
 * keeps the screen stack in step. A call to open or close a screen changes the stack and the board
 * lock at once, while fades and slides go on as tasks that advance with each ui.step. The frame
 * counts and positions checked here are therefore exact, and an added or dropped step shifts the
 * expected values. Most tests begin with startOnMenu, which gets the start-up fade out of the way;
 * those about start-up call load and step through it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/colored_ball_manager.hpp"
#include "common/unassigned_instance_error.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/settings_manager.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "tests/ui/ui_scene.hpp"
#include "ui/canvas_controller.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

using S = EnumScreen;
using Screens = std::vector<S>;

const Screens& screens() {
    return ScreenStackController::getInstance().Screens();
}

class CanvasControllerTest : public ::testing::Test {
  protected:
    ui_test::UiScene ui;
};

// Unlike ButtonsController, which registers in its creation step, this controller is not available
// after load alone; the first frame runs its start step.
TEST_F(CanvasControllerTest, InstanceRegistersInItsStartStep) {
    ui.load();
    try {
        CanvasController::Instance();
        FAIL() << "no error before the start step";
    } catch (const UnassignedInstanceError& e) {
        EXPECT_STREQ(e.what(), "CanvasController was not assigned!");
    }
    ui.step();
    EXPECT_EQ(&CanvasController::Instance(), &ui.canvas());
}

TEST_F(CanvasControllerTest, StartUpFadeEndsOnTheMenuAfterTenFrames) {
    ui.gameOpacity().setAlpha(1.0f);
    ui.load();
    ui.step();  // frame 0: first step of the fade
    EXPECT_FALSE(ui.rootHitTester().enabled());
    EXPECT_NEAR(ui.gameOpacity().alpha(), 0.9f, 1e-5);
    // Opacity falls by 0.1 a frame: 0.9 after frame 0, 0.5 after frame 4 and 0 after frame 9. The
    // clamp in the expected value covers rounding just below zero.
    for (int frame = 1; frame <= 9; ++frame) {
        ui.step();
        EXPECT_NEAR(ui.gameOpacity().alpha(), std::max(0.0f, 0.9f - 0.1f * frame), 1e-5)
            << "frame " << frame;
        EXPECT_FALSE(ui.object("Canvas/Menu").activeSelf()) << "frame " << frame;
    }
    // The game is already fully transparent here, but its panel stays on and no sign-in is made
    // until the next frame.
    EXPECT_TRUE(ui.object("Canvas/Game").activeSelf());
    EXPECT_EQ(GuardedPrefs::GetInt("signin", 0), 0);

    ui.step();  // frame 10: the menu
    EXPECT_TRUE(ui.object("Canvas/Menu").activeSelf());
    EXPECT_FALSE(ui.object("Canvas/Game").activeSelf());
    // Closing the game switches off its canvas and hit tester as well as the object, so opening it
    // has to switch all three on again.
    EXPECT_FALSE(ui.object("Canvas/Game").getComponent<engine::Canvas>()->enabled());
    EXPECT_FALSE(ui.object("Canvas/Game").getComponent<engine::PointerHitTester>()->enabled());
    EXPECT_TRUE(ui.rootHitTester().enabled());
    // The menu track is remembered at once and starts one frame later; a sign-in was made.
    EXPECT_EQ(GuardedPrefs::GetInt("LastPlayBgm", -1), 1);
    EXPECT_EQ(GuardedPrefs::GetInt("signin", 0), 1);
    EXPECT_EQ(ui.services().authenticateCalls, 1);
    EXPECT_TRUE(GooglePlayGameServices::Authorized());
    EXPECT_TRUE(ui.tracksPlayed().empty());
    ui.step();
    EXPECT_EQ(ui.tracksPlayed(), std::vector<std::string>{"menu"});
}

// The stored mark makes the services sign in by themselves, and the end of the fade asks once
// more. Deferred mode holds each answer back until CompletePending, which makes the signed-out gap
// between the second request and its answer visible.
TEST_F(CanvasControllerTest, ARunAfterAnEarlierSignInAttemptSignsInTwiceAtStartUp) {
    GuardedPrefs::SetInt("signin", 1);
    ui.services().SetMode(LocalGameServices::Mode::Deferred);
    ui.load();
    ui.step(3);  // frames 0..2: the services' own attempt two frames after their start
    EXPECT_EQ(ui.services().authenticateCalls, 1);
    ASSERT_TRUE(ui.services().CompletePending(true));
    EXPECT_TRUE(GooglePlayGameServices::Authorized());
    ui.step(8);  // frame 10: the end of the fade asks again, signed out until it is answered
    EXPECT_EQ(ui.services().authenticateCalls, 2);
    EXPECT_FALSE(GooglePlayGameServices::Authorized());
    ASSERT_TRUE(ui.services().CompletePending(true));
    EXPECT_TRUE(GooglePlayGameServices::Authorized());
}

// The fade lasts a fixed number of frames whatever opacity it starts from: 0.5 is used up after
// five steps, and the other five frames pass at zero before the menu opens.
TEST_F(CanvasControllerTest, FadeOutFromHalfReachesZeroInFiveStepsButTakesTenFrames) {
    ui.gameOpacity().setAlpha(0.5f);
    ui.load();
    ui.step(5);  // frames 0..4: five steps
    EXPECT_NEAR(ui.gameOpacity().alpha(), 0.0f, 1e-5);
    ui.step(5);  // frames 5..9
    EXPECT_FALSE(ui.object("Canvas/Menu").activeSelf());
    ui.step();  // frame 10
    EXPECT_TRUE(ui.object("Canvas/Menu").activeSelf());
}

TEST_F(CanvasControllerTest, OpeningTheSettingsSlidesUpOneHundredUnitsAFrame) {
    ui.startOnMenu();
    ui.canvas().toSettings();
    EXPECT_TRUE(ui.object("Canvas/Settings").activeSelf());
    EXPECT_EQ(screens(), Screens{S::SETTINGS});
    // Step 0 is checked before a frame has run, so the call itself puts the card at -1300.
    // Thirteen frames of 100 bring it to 0, and the fourteenth lets the task finish.
    for (int k = 0; k <= 13; ++k) {
        EXPECT_EQ(ui.card("Settings").anchoredPosition().y, -1300.0f + 100.0f * k) << "step " << k;
        EXPECT_EQ(ui.card("Settings").anchoredPosition().x, 0.0f);
        ui.step();
    }
    // Stays at 0; the task has ended.
    EXPECT_EQ(ui.card("Settings").anchoredPosition().y, 0.0f);
    EXPECT_EQ(ui.canvas().runningTaskCount(), 0u);
}

TEST_F(CanvasControllerTest, PopOutForcesTheHorizontalPositionToZero) {
    ui.startOnMenu();
    ui.card("Credits").setAnchoredPosition({250.0f, 40.0f});
    ui.canvas().toCredits();
    EXPECT_EQ(ui.card("Credits").anchoredPosition().x, 0.0f);
    // Moved again in mid-slide to show that each step writes x anew, not just the start of the
    // slide.
    ui.card("Credits").setAnchoredX(70.0f);
    ui.step();
    EXPECT_EQ(ui.card("Credits").anchoredPosition().x, 0.0f);
    EXPECT_EQ(ui.card("Credits").anchoredPosition().y, -1200.0f);
}

TEST_F(CanvasControllerTest, ClosingTheSettingsSavesAtOnceAndSwitchesThePanelOffOnTheTwelfthFrame) {
    ui.startOnMenu();
    ui.canvas().toSettings();
    // Fourteen frames let the opening slide finish, so the closing one starts from 0 with no other
    // task moving the card.
    ui.step(14);
    const int saves = ui.store().saves;
    ui.canvas().fromSettings();
    EXPECT_EQ(ui.store().saves, saves + 1);
    EXPECT_TRUE(screens().empty());
    // The card goes down 120 a frame, faster than it came up: -120 at step 1 and -1320 at step 11.
    // The panel stays on through that last position and is switched off one frame later.
    for (int k = 0; k <= 11; ++k) {
        EXPECT_EQ(ui.card("Settings").anchoredPosition().y, -120.0f * k) << "step " << k;
        EXPECT_TRUE(ui.object("Canvas/Settings").activeSelf()) << "step " << k;
        ui.step();
    }
    EXPECT_FALSE(ui.object("Canvas/Settings").activeSelf());
    EXPECT_EQ(ui.card("Settings").anchoredPosition().y, -1320.0f);
}

TEST_F(CanvasControllerTest, DarkeningFilterPanelIsNeverSwitchedButStillSlides) {
    ui.startOnMenu();
    engine::GameObject& credits = ui.object("Canvas/Credits");
    // The controller goes by the object's name, so the panel has to be renamed before it is
    // opened.
    credits.setName("DarkeningFilter");
    ui.canvas().toCredits();
    EXPECT_FALSE(credits.activeSelf());
    EXPECT_EQ(credits.child(0)->rect()->anchoredPosition().y, -1300.0f);
    ui.step(14);
    EXPECT_EQ(credits.child(0)->rect()->anchoredPosition().y, 0.0f);

    // Switched on by hand, because opening left it off; otherwise the check after closing could
    // not tell whether the controller had left it alone.
    credits.setActive(true);
    ui.canvas().fromCredits();
    ui.step(13);
    EXPECT_TRUE(credits.activeSelf());
    EXPECT_EQ(credits.child(0)->rect()->anchoredPosition().y, -1320.0f);
}

// With no rectangle to slide, opening still switches the panel on and pushes its screen, but
// starts no task.
TEST_F(CanvasControllerTest, PanelWithoutSlidingContentIsSwitchedOnButDoesNotSlide) {
    ui.startOnMenu();
    engine::GameObject& settings = ui.object("Canvas/Settings");
    settings.child(0)->destroy();
    ui.step();
    ui.canvas().toSettings();
    EXPECT_TRUE(settings.activeSelf());
    EXPECT_EQ(ui.canvas().runningTaskCount(), 0u);
    EXPECT_EQ(screens(), Screens{S::SETTINGS});
}

// The result is the child's rectangle, not the panel's own, and a child that is switched off still
// counts.
TEST_F(CanvasControllerTest, SlidingContentIsTheFirstRectangleBelowTheRootEvenWhenInactive) {
    ui.startOnMenu();
    engine::GameObject& pause = ui.object("Canvas/Pause");
    pause.child(0)->setActive(false);
    EXPECT_EQ(CanvasController::slidingContent(*pause.rect()), pause.child(0)->rect());
}

TEST_F(CanvasControllerTest, PauseLocksTheBoardAndResumeUnlocksIt) {
    ui.startOnMenu();
    ui.canvas().toGamePanel();
    ui.clearAudio();
    // Kept for both checks, so the second one lists the opening and the closing sound together.
    const std::int64_t f = ui.frame() + 1;

    ui.canvas().toGamePause();
    EXPECT_EQ(ui.board().Touchable(), 1);
    EXPECT_TRUE(ui.object("Canvas/Pause").activeSelf());
    EXPECT_EQ(screens(), (Screens{S::GAME, S::GAME_PAUSE}));
    ui.step();
    EXPECT_EQ(ui.oneShots(f), std::vector<std::string>{"show"});

    ui.canvas().fromGamePause();
    EXPECT_EQ(ui.board().Touchable(), 0);
    EXPECT_FALSE(ui.object("Canvas/Pause").activeSelf());  // at once, no slide
    EXPECT_EQ(screens(), Screens{S::GAME});
    ui.step();
    EXPECT_EQ(ui.oneShots(f), (std::vector<std::string>{"show", "hide"}));
}

TEST_F(CanvasControllerTest, GameOverOpensWithASlideAndClosesAtOnce) {
    ui.startOnMenu();
    ui.canvas().toGamePanel();
    ui.clearAudio();
    ui.canvas().toGameOver();
    EXPECT_EQ(screens(), (Screens{S::GAME, S::GAME_OVER}));
    EXPECT_EQ(ui.card("GameOver").anchoredPosition().y, -1300.0f);
    ui.step(3);
    // Three frames in, the card is at -1300 + 3 * 100 = -1000, so the close below comes in the
    // middle of the slide and still switches the panel off at once.
    EXPECT_EQ(ui.card("GameOver").anchoredPosition().y, -1000.0f);
    ui.canvas().fromGameOver();
    EXPECT_FALSE(ui.object("Canvas/GameOver").activeSelf());
    EXPECT_EQ(screens(), Screens{S::GAME});
    ui.step();
    EXPECT_EQ(ui.oneShots(), (std::vector<std::string>{"show", "hide"}));
}

TEST_F(CanvasControllerTest, GamePanelFadesInTenStepsAndStartsTheGameTrack) {
    ui.startOnMenu();
    // The menu track starts one frame after it is asked for; this step lets it start before the
    // record is cleared, so only "game" remains at the end.
    ui.step();
    ui.clearAudio();
    ui.gameOpacity().setAlpha(0.0f);
    ui.canvas().toGamePanel();
    EXPECT_FALSE(ui.object("Canvas/Menu").activeSelf());
    EXPECT_TRUE(ui.object("Canvas/Game").activeSelf());
    EXPECT_TRUE(ui.object("Canvas/Game").getComponent<engine::Canvas>()->enabled());
    EXPECT_TRUE(ui.object("Canvas/Game").getComponent<engine::PointerHitTester>()->enabled());
    EXPECT_EQ(screens(), Screens{S::GAME});
    EXPECT_EQ(GuardedPrefs::GetInt("LastPlayBgm", -1), 0);
    // The first fade step happens inside the call, unlike a slide, which only takes its starting
    // position there. Nine more frames therefore reach 1.0.
    EXPECT_NEAR(ui.gameOpacity().alpha(), 0.1f, 1e-5);
    for (int k = 1; k <= 9; ++k) {
        ui.step();
        EXPECT_NEAR(ui.gameOpacity().alpha(), 0.1f * (k + 1), 1e-5) << "step " << k;
    }
    EXPECT_EQ(ui.tracksPlayed(), std::vector<std::string>{"game"});
}

// The opacity is held at exactly 1 and does not run past it, though all ten steps are still made.
TEST_F(CanvasControllerTest, FadeInFromFullOpacityStaysAtOne) {
    ui.startOnMenu();
    ui.gameOpacity().setAlpha(1.0f);
    ui.canvas().toGamePanel();
    ui.step(10);
    EXPECT_EQ(ui.gameOpacity().alpha(), 1.0f);
}

// HeadCanvasClose with GAME on top starts one fade-out and fromGamePanel a second. Both lower the
// same opacity, so it drops by 0.2 a frame: 0.8 after the calls, then 0.6.
TEST_F(CanvasControllerTest, LeavingFromTheGameRunsTwoFadeOutsThatEndTogether) {
    ui.startOnMenu();
    ui.canvas().toGamePanel();
    ui.step(10);
    const int signIns = ui.services().authenticateCalls;
    ui.clearAudio();

    // As the game-flow controller returns to the menu with GAME on top.
    ui.canvas().HeadCanvasClose();
    ScreenStackController::getInstance().clear();
    ui.canvas().fromGamePanel();
    EXPECT_NEAR(ui.gameOpacity().alpha(), 0.8f, 1e-5);  // two steps of 0.1 in one frame
    ui.step();
    EXPECT_NEAR(ui.gameOpacity().alpha(), 0.6f, 1e-5);
    ui.step(9);
    EXPECT_TRUE(ui.object("Canvas/Menu").activeSelf());
    // Each fade does its own closing work, so there are two sign-in requests, and the menu track
    // is started twice.
    EXPECT_EQ(ui.services().authenticateCalls, signIns + 2);
    ui.step();
    EXPECT_EQ(ui.tracksPlayed(), (std::vector<std::string>{"menu", "menu"}));
}

// Closes one screen at a time: over a running game, the pause, the game-over panel and the
// settings each give way to the GAME below them, which stays on the stack.
TEST_F(CanvasControllerTest, HeadCanvasCloseActsOnTheHead) {
    ui.startOnMenu();
    ScreenStackController& stack = ScreenStackController::getInstance();

    ui.canvas().HeadCanvasClose();  // empty: nothing
    EXPECT_TRUE(stack.Screens().empty());
    EXPECT_EQ(ui.canvas().runningTaskCount(), 0u);

    ui.canvas().toCredits();
    ui.canvas().HeadCanvasClose();
    EXPECT_TRUE(stack.Screens().empty());

    ui.canvas().toGamePanel();
    ui.canvas().toGamePause();
    ui.canvas().HeadCanvasClose();
    EXPECT_EQ(stack.Screens(), Screens{S::GAME});
    EXPECT_EQ(ui.board().Touchable(), 0);
    EXPECT_FALSE(ui.object("Canvas/Pause").activeSelf());

    ui.canvas().toGameOver();
    ui.canvas().HeadCanvasClose();
    EXPECT_EQ(stack.Screens(), Screens{S::GAME});
    EXPECT_FALSE(ui.object("Canvas/GameOver").activeSelf());

    ui.canvas().toSettings();
    ui.canvas().HeadCanvasClose();
    EXPECT_EQ(stack.Screens(), Screens{S::GAME});
}

// Closed two frames into its opening slide, the panel is still switched on while the stack is
// already empty. Code that asks which screen is on top must go by the stack, not by the visible
// panels.
TEST_F(CanvasControllerTest, TheStackChangesAtTheCallNotWhenTheSlideEnds) {
    ui.startOnMenu();
    ui.canvas().toSettings();
    ui.step(2);
    ui.canvas().fromSettings();
    EXPECT_TRUE(ScreenStackController::getInstance().Screens().empty());
    EXPECT_TRUE(ui.object("Canvas/Settings").activeSelf());
}

}  // namespace
