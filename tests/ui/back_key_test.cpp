/*
 * Presses the back key through ScreenStackController and checks what follows from the screen on
 * top: quit, pause, resume, close or nothing. Each test starts on the menu with an empty stack,
 * opens screens through the canvas controller or pushes them directly, and then reads the stack,
 * the panels and the number of quit requests. The stack changes during the call, while the closing
 * slides need further frames, so panel checks after a slide come behind ui.step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/colored_ball_manager.hpp"
#include "engine/game_object.hpp"
#include "tests/ui/ui_scene.hpp"
#include "ui/canvas_controller.hpp"
#include "ui/screen_stack_controller.hpp"

// The back key's table on the screens' own scene (the game-over row needs the game-flow
// controller and is tested on the real game scene).
namespace {

using S = EnumScreen;
using Screens = std::vector<S>;

class BackKeyTest : public ::testing::Test {
  protected:
    void SetUp() override { ui.startOnMenu(); }
    ScreenStackController& stack() { return ScreenStackController::getInstance(); }
    int quits() { return ui.run().application().quitRequests; }
    ui_test::UiScene ui;
};

TEST_F(BackKeyTest, OnTheMenuTheBackKeyQuitsAtOnce) {
    ASSERT_EQ(stack().getScreenHead(), S::NONE);
    stack().doBackStackScreen();
    EXPECT_EQ(quits(), 1);

    stack().addStack(S::MENU);  // never pushed by the game, but acts as the menu
    stack().doBackStackScreen();
    EXPECT_EQ(quits(), 2);
}

TEST_F(BackKeyTest, OnTheGameItPausesAsThePauseButtonDoesAndAgainResumes) {
    ui.canvas().toGamePanel();
    stack().doBackStackScreen();
    EXPECT_EQ(stack().Screens(), (Screens{S::GAME, S::GAME_PAUSE}));
    EXPECT_TRUE(ui.object("Canvas/Pause").activeSelf());
    // Touchable() reads 1 while the board is locked and 0 once it is unlocked.
    EXPECT_EQ(ui.board().Touchable(), 1);

    stack().doBackStackScreen();
    EXPECT_EQ(stack().Screens(), Screens{S::GAME});
    EXPECT_FALSE(ui.object("Canvas/Pause").activeSelf());
    EXPECT_EQ(ui.board().Touchable(), 0);
    EXPECT_EQ(quits(), 0);
}

// Each toGamePanel pushes another GAME, so the pause lies on three of them; back takes off the
// pause alone and leaves all three.
TEST_F(BackKeyTest, AfterTwoRestartsAndAPauseBackLeavesGameOnTop) {
    ui.canvas().toGamePanel();
    ui.canvas().toGamePanel();
    ui.canvas().toGamePanel();
    ui.canvas().toGamePause();
    stack().doBackStackScreen();
    EXPECT_EQ(stack().getScreenHead(), S::GAME);
    EXPECT_EQ(stack().Screens().size(), 3u);
}

TEST_F(BackKeyTest, OnSettingsAndCreditsItClosesThem) {
    ui.canvas().toSettings();
    stack().doBackStackScreen();
    EXPECT_TRUE(stack().Screens().empty());
    ui.step(12);
    EXPECT_FALSE(ui.object("Canvas/Settings").activeSelf());

    ui.canvas().toCredits();
    stack().doBackStackScreen();
    EXPECT_TRUE(stack().Screens().empty());
    ui.step(12);
    EXPECT_FALSE(ui.object("Canvas/Credits").activeSelf());
    EXPECT_EQ(quits(), 0);
}

// The first press takes SETTINGS off the stack while the panel is still sliding, so the second
// finds an empty stack and quits.
TEST_F(BackKeyTest, TwoQuickPressesOnTheSettingsCloseThemAndThenQuit) {
    ui.canvas().toSettings();
    ui.step(3);
    stack().doBackStackScreen();
    stack().doBackStackScreen();
    EXPECT_EQ(quits(), 1);
}

// An empty stack also reports NONE as its head, yet there back quits; a NONE that was really
// pushed is left alone.
TEST_F(BackKeyTest, UnknownHeadsAreIgnored) {
    stack().addStack(S::NONE);
    stack().addStack(static_cast<S>(42));
    stack().doBackStackScreen();
    stack().removeEqualsPop(static_cast<S>(42));
    stack().doBackStackScreen();
    EXPECT_EQ(quits(), 0);
    EXPECT_EQ(stack().Screens(), Screens{S::NONE});
}

}  // namespace
