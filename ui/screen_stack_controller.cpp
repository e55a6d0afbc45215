/*
 * Keeps the open screens in a vector whose back is the screen on top, and notifies changed_ after
 * each change. The back key reads that top and hands over to the controller that leaves the
 * screen; doBackStackScreen itself never pops.
 */
#include "ui/screen_stack_controller.hpp"

#include <stdexcept>

#include "flow/game_mode_manager.hpp"
#include "ui/buttons_controller.hpp"
#include "ui/canvas_controller.hpp"

single_instance::Plain<ScreenStackController> ScreenStackController::instance;

ScreenStackController::ScreenStackController() {
    init();
}

ScreenStackController& ScreenStackController::getInstance() {
    return instance.get();
}

void ScreenStackController::resetForTests() {
    instance.resetForTests();
}

void ScreenStackController::init() {
    mStackScreen.clear();
    // Notifies even if the stack was already empty, so a waiter must read the stack and not assume
    // it differs.
    changed_.notify();
}

void ScreenStackController::addStack(EnumScreen enumScreen) {
    mStackScreen.push_back(enumScreen);
    changed_.notify();
}

void ScreenStackController::removeEqualsPop(EnumScreen enumScreen) {
    // Only the top is compared: with GAME below SETTINGS, a call for GAME changes nothing and
    // sends no signal.
    if (!mStackScreen.empty() && mStackScreen.back() == enumScreen) {
        mStackScreen.pop_back();
        changed_.notify();
    }
}

void ScreenStackController::clear() {
    mStackScreen.clear();
    changed_.notify();
}

EnumScreen ScreenStackController::getScreenRemove() {
    if (mStackScreen.empty()) {
        throw std::logic_error("Stack empty.");
    }
    // Copied before the pop, because the element back() refers to is gone afterwards.
    const EnumScreen head = mStackScreen.back();
    mStackScreen.pop_back();
    changed_.notify();
    return head;
}

EnumScreen ScreenStackController::getScreenHead() const {
    return mStackScreen.empty() ? EnumScreen::NONE : mStackScreen.back();
}

void ScreenStackController::doBackStackScreen() {
    // Handles the empty stack first, which is what makes the back() in the switch below valid.
    if (mStackScreen.empty() || mStackScreen.back() == EnumScreen::MENU) {
        ButtonsController::Instance().exitApplication();
        return;
    }
    switch (mStackScreen.back()) {
        case EnumScreen::GAME:
            // Back during a game pauses it; leaving takes a further step from there.
            CanvasController::Instance().toGamePause();
            break;
        case EnumScreen::SETTINGS:
            CanvasController::Instance().fromSettings();
            break;
        case EnumScreen::CREDITS:
            CanvasController::Instance().fromCredits();
            break;
        case EnumScreen::HOW_TO_PLAY:
            CanvasController::Instance().fromHowToPlay();
            break;
        case EnumScreen::GAME_OVER:
            // Enters the game-over screen once more (show sound, a second GAME_OVER), then
            // endGame closes it again (hide sound) and returns to the menu.
            CanvasController::Instance().toGameOver();
            GameModeManager::Instance().endGame();
            break;
        case EnumScreen::GAME_PAUSE:
            CanvasController::Instance().fromGamePause();
            break;
        case EnumScreen::LEADERBOARD:
            CanvasController::Instance().fromLeaderboard();
            break;
        // MENU has already returned above, and NONE has no screen to leave.
        case EnumScreen::MENU:
        case EnumScreen::NONE:
            break;
    }
}
