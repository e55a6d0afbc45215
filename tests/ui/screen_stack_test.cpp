/*
 * Checks the screen stack on its own, without a scene. Screens are pushed with addStack and leave
 * from the top, either through removeEqualsPop, which does nothing on a mismatch or an empty
 * stack, or through getScreenRemove, which throws when there is nothing to take. The controller is
 * one shared instance, so the fixture resets it around every test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ui/screen_stack_controller.hpp"

namespace {

using S = EnumScreen;

class ScreenStackTest : public ::testing::Test {
  protected:
    // Reset before as well as after: a test elsewhere in the same process may have left screens on
    // the shared stack.
    void SetUp() override { ScreenStackController::resetForTests(); }
    void TearDown() override { ScreenStackController::resetForTests(); }
    ScreenStackController& stack() { return ScreenStackController::getInstance(); }
};

TEST_F(ScreenStackTest, FreshStackIsEmptyAndAnswersNone) {
    EXPECT_EQ(&stack(), &ScreenStackController::getInstance());
    EXPECT_TRUE(stack().Screens().empty());
    EXPECT_EQ(stack().getScreenHead(), S::NONE);
    // Pins the number too, so inserting or reordering values before NONE in the enum fails here.
    EXPECT_EQ(static_cast<int>(stack().getScreenHead()), 6);
}

TEST_F(ScreenStackTest, RemoveEqualsPopTakesOnlyAMatchingHead) {
    stack().addStack(S::SETTINGS);
    stack().addStack(S::SETTINGS);
    stack().addStack(S::CREDITS);

    stack().removeEqualsPop(S::SETTINGS);  // CREDITS on top: unchanged
    EXPECT_EQ(stack().Screens(), (std::vector<S>{S::SETTINGS, S::SETTINGS, S::CREDITS}));

    stack().removeEqualsPop(S::CREDITS);
    stack().removeEqualsPop(S::SETTINGS);  // exactly one, though another lies beneath
    EXPECT_EQ(stack().Screens(), (std::vector<S>{S::SETTINGS}));
    EXPECT_EQ(stack().getScreenHead(), S::SETTINGS);

    stack().clear();
    stack().removeEqualsPop(S::SETTINGS);  // empty: nothing
    EXPECT_EQ(stack().getScreenHead(), S::NONE);
}

TEST_F(ScreenStackTest, GetScreenRemovePopsTheHeadAndFailsWhenEmpty) {
    stack().addStack(S::GAME);
    stack().addStack(S::GAME_PAUSE);
    EXPECT_EQ(stack().getScreenRemove(), S::GAME_PAUSE);
    EXPECT_EQ(stack().getScreenRemove(), S::GAME);
    EXPECT_THROW(stack().getScreenRemove(), std::logic_error);
}

TEST_F(ScreenStackTest, ResetForTestsStartsAFreshEmptyStack) {
    stack().addStack(S::GAME);
    ScreenStackController::resetForTests();
    EXPECT_EQ(stack().getScreenHead(), S::NONE);
}

}  // namespace
