// Keyboard play on the real game scene: the cursor over the board and over the buttons, what
// Enter and Space tap, how the cursor follows the board, and the pause when the focus goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/colored_ball.hpp"
#include "common/game_enums.hpp"
#include "common/modes.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/selectable.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/keyboard_cursor.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using engine::Key;
using game_test::GameFixture;

KeyboardCursor& cursorOf(GameFixture& game) {
    return *game.get(paths::kManagers).getComponent<KeyboardCursor>();
}

// Presses arrows until the cursor stands on the cell; false when it cannot get there.
bool walkTo(GameFixture& game, int column, int row) {
    for (int i = 0; i < 40; ++i) {
        const auto cell = cursorOf(game).boardCell();
        if (!cell) {
            game.press(Key::Up);
            continue;
        }
        if (cell->column == column && cell->row == row) {
            return true;
        }
        game.press(cell->column < column   ? Key::Right
                   : cell->column > column ? Key::Left
                   : cell->row < row       ? Key::Up
                                           : Key::Down);
    }
    return false;
}

// The paths of every button Tab visits from here, once round.
std::vector<std::string> tabRound(GameFixture& game) {
    std::vector<std::string> visited;
    for (int i = 0; i < 30; ++i) {
        game.press(Key::Tab);
        engine::Selectable* button = cursorOf(game).button();
        if (button == nullptr) {
            break;
        }
        const std::string path = button->gameObject()->path();
        if (!visited.empty() && path == visited.front()) {
            break;
        }
        visited.push_back(path);
    }
    return visited;
}

TEST(KeyboardPlay, ArrowsShowTheCursorOnABallAndEnterClearsItsGroup) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    EXPECT_FALSE(game.shown(paths::kKeyboardCursor));

    game.press(Key::Up);
    const auto first = cursorOf(game).boardCell();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(game.shown(paths::kKeyboardCursor));
    // The outline lies around the ball it is on.
    const engine::Rect outline = game.get(paths::kKeyboardCursor).rect()->worldRect();
    ColoredBall* ball = cursorOf(game).ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball, game.ballAt(first->column, first->row));
    const engine::Vec2 centre = ball->rect()->worldRect().center();
    EXPECT_NEAR(outline.center().x, centre.x, 1.0f);
    EXPECT_NEAR(outline.center().y, centre.y, 1.0f);
    EXPECT_GT(outline.w, ball->rect()->worldRect().w);

    const auto group = game.findGroup();
    ASSERT_GE(group.size(), 2u);
    ASSERT_TRUE(walkTo(game, group[0].first, group[0].second));
    ColoredBall* target = game.ballAt(group[0].first, group[0].second);
    game.press(Key::Enter);  // the tap lands in the next frame, as a click would
    game.step();
    EXPECT_NE(game.ballAt(group[0].first, group[0].second), target);
    const int n = static_cast<int>(group.size());
    EXPECT_EQ(game.label(paths::kScoreLabel), "Score: " + std::to_string(n * n * 2));
}

TEST(KeyboardPlay, TheCursorStaysOnABallWhenTheColumnUnderItShrinks) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const auto group = game.findGroup();
    ASSERT_GE(group.size(), 2u);
    const int column = group[0].first;
    ASSERT_TRUE(walkTo(game, column, 14));  // the top of the column

    ASSERT_TRUE(game.tapBall(group[0].first, group[0].second));  // a click; the cursor hides
    ASSERT_TRUE(game.waitUntilBoardIdle());
    game.press(Key::Up);  // shows it again where it was, settled onto the board as it is now
    const auto cell = cursorOf(game).boardCell();
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->column, column);
    ASSERT_LT(cell->row, 14);  // the column lost balls, so its top came down
    EXPECT_EQ(cursorOf(game).ball(), game.ballAt(column, cell->row));
    EXPECT_NE(cursorOf(game).ball(), nullptr);
    EXPECT_EQ(game.ballAt(column, cell->row + 1), nullptr);  // on the new top ball
}

TEST(KeyboardPlay, TabVisitsOnlyTheButtonsOfTheScreenOnTop) {
    GameFixture game;
    game.start();
    const std::vector<std::string> menu = tabRound(game);
    // Top row first, left to right: Easy before Normal, both before Hard.
    const auto at = [&menu](std::string_view path) {
        return std::find(menu.begin(), menu.end(), std::string(path)) - menu.begin();
    };
    EXPECT_LT(at(paths::modeButton(0)), at(paths::modeButton(1)));
    EXPECT_LT(at(paths::modeButton(1)), at(paths::modeButton(2)));
    EXPECT_LT(at(paths::modeButton(2)), at(paths::kQuitButton));
    const std::set<std::string> onMenu(menu.begin(), menu.end());
    for (const modes::ModeInfo& mode : modes::all()) {
        EXPECT_TRUE(onMenu.count(paths::modeButton(mode.number))) << mode.key;
    }
    EXPECT_TRUE(onMenu.count(std::string(paths::kQuitButton)));
    EXPECT_FALSE(onMenu.count(std::string(paths::kPauseButton)));

    game.startMode(GameMode::GameMode_Normal);
    game.press(Key::Escape);  // the pause screen
    game.step(20);
    const std::vector<std::string> paused = tabRound(game);
    ASSERT_FALSE(paused.empty());
    for (const std::string& path : paused) {
        EXPECT_EQ(path.rfind(std::string(paths::kPause) + "/", 0), 0u) << path;
    }
    // Arrows walk the buttons too while no board is on top; they never reach a ball.
    game.press(Key::Down);
    ASSERT_NE(cursorOf(game).button(), nullptr);
    EXPECT_FALSE(cursorOf(game).boardCell().has_value());
}

TEST(KeyboardPlay, EnterOnAButtonPressesItAndAClickPutsTheCursorAway) {
    GameFixture game;
    game.start();
    game.press(Key::Enter);  // nothing was shown: the first press only shows the cursor
    ASSERT_NE(cursorOf(game).button(), nullptr);
    EXPECT_TRUE(game.shown(paths::kMenu));
    EXPECT_EQ(game.application().openedAddresses.size(), 0u);
    for (int i = 0; i < 20 && cursorOf(game).button()->gameObject()->path() != paths::modeButton(0);
         ++i) {
        game.press(Key::Tab);
    }
    ASSERT_EQ(cursorOf(game).button()->gameObject()->path(), paths::modeButton(0));

    game.press(Key::Space);
    game.step(40);
    EXPECT_TRUE(game.shown(paths::kGame));
    // The menu's card went away under it: the cursor lets go instead of pointing at nothing.
    EXPECT_EQ(cursorOf(game).button(), nullptr);
    EXPECT_FALSE(game.shown(paths::kKeyboardCursor));

    game.press(Key::Tab);
    ASSERT_TRUE(game.shown(paths::kKeyboardCursor));
    game.tap(paths::kScoreLabel);  // a click anywhere
    EXPECT_FALSE(game.shown(paths::kKeyboardCursor));
    EXPECT_FALSE(cursorOf(game).shown());
}

TEST(KeyboardPlay, LosingTheFocusPausesAGameOnlyAndLeavesItPaused) {
    GameFixture game;
    game.start();
    game.runner().focusLost();
    game.step(30);
    EXPECT_TRUE(game.shown(paths::kMenu));
    EXPECT_EQ(game.application().quitRequests, 0);  // not the back key's quit on the menu

    game.startMode(GameMode::GameMode_Time);
    game.step(45);
    game.runner().focusLost();
    game.step();
    EXPECT_EQ(ScreenStackController::getInstance().getScreenHead(), EnumScreen::GAME_PAUSE);
    game.step(30);
    EXPECT_TRUE(game.shown(paths::kPause));
    const std::string time = game.label(paths::kTimeLabel);
    // A second loss (or getting the focus back) keeps it paused.
    game.runner().focusLost();
    game.step(90);
    EXPECT_EQ(ScreenStackController::getInstance().getScreenHead(), EnumScreen::GAME_PAUSE);
    EXPECT_TRUE(game.shown(paths::kPause));
    // The countdown stood still all the while.
    EXPECT_EQ(game.label(paths::kTimeLabel), time);
}

}  // namespace
