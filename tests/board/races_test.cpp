// Races between a tap, the board's animations and a change of screen, a frame or two apart, on
// the real game scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/ball_grid_colours.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "core/neighbours.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "scene/scene_paths.hpp"
#include "tests/board/game_board.hpp"
#include "tests/support/log_capture.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using board_test::GameBoard;
using Faults = std::vector<std::string>;

// Column 10 entirely of colour 1, so tapping it empties the column and nothing falls: only the
// push of the columns on its left holds the board. A pair of colour 3 at (4, 0) and (4, 1) is
// left to tap.
BallInfoGrid columnAndPair() {
    BallInfoGrid grid = board_test::checkerWith({});
    for (auto& cell : grid[10]) {
        cell = BallInfo{1};
    }
    grid[4][0] = BallInfo{3};
    grid[4][1] = BallInfo{3};
    return grid;
}

// Taps where `ball` is drawn now and runs that frame.
void tapDrawn(GameBoard& game, const ColoredBall& ball) {
    game.game().runner().tap(ball.rect()->worldRect().center());
    game.step();
}

// The removal of column 10 is frame 0; its push runs in frame 2 and its slides hold the board
// until frame 8 and the push's own wait until frame 9. A tap in frame 2 comes before the push
// (taps are handed out before frame tasks run), so it must be refused like those after it.
TEST(BoardRaces, TapsWaitUntilThePushOfARemovalHasEnded) {
    for (int frame : {1, 2, 3, 9, 10}) {
        SCOPED_TRACE("tap in frame " + std::to_string(frame));
        GameBoard game;
        game.load(columnAndPair());
        const ColoredBall& pair = *game.game().ballAt(4, 0);
        game.tap(10, 0);
        const int score = game.score();
        game.step(frame - 1);
        tapDrawn(game, pair);
        EXPECT_EQ(game.score() != score, frame >= 10);
        ASSERT_TRUE(game.idle());
        game.step(12);  // the removed balls are gone
        EXPECT_EQ(game.game().boardFaults(), Faults{});
        EXPECT_EQ(game.board().Touchable(), 0);
    }
}

// Restarting from the pause screen a frame before the push, or while its slides run, gives a new
// board at rest: no ball of the old one keeps sliding or falling in the new one, no push of the
// old one runs on it, and the touch counter is back to 0.
TEST(BoardRaces, ARestartDuringAPushGivesANewBoardAtRest) {
    for (int pauseFrame : {1, 2, 4}) {
        SCOPED_TRACE("pause in frame " + std::to_string(pauseFrame));
        GameBoard game;
        game.load(columnAndPair());
        game.tap(10, 0);
        game.step(pauseFrame - 1);
        game.game().press(engine::Key::Escape);
        game.game().tap(paths::kPauseRestart);
        ASSERT_TRUE(game.idle());
        game.step(12);
        EXPECT_EQ(game.game().boardFaults(), Faults{});
        EXPECT_EQ(game.board().Touchable(), 0);
        int balls = 0;
        for (int x = 0; x < kBoardColumns; ++x) {
            for (int y = 0; y < kBoardRows; ++y) {
                balls += game.game().ballAt(x, y) != nullptr ? 1 : 0;
            }
        }
        EXPECT_EQ(balls, 165);
    }
}

// Quitting before the push of a removal that emptied a column saves the board the push leaves
// (the new column in place), so the continued game has no open column; quitting after the push
// saves the same kind of board.
TEST(BoardRaces, QuittingBeforeThePushSavesTheBoardThePushLeaves) {
    for (int frames : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(frames) + " frames after the removal");
        engine::MemoryPrefStore store;
        {
            GameBoard game({.store = &store}, GameMode::GameMode_Easy);
            game.load(columnAndPair());
            game.tap(10, 0);
            game.step(frames);
            game.game().quit();
        }
        game_test::GameFixture again({.store = &store});
        again.start();
        again.tap(paths::kContinueButton);
        ASSERT_TRUE(again.waitUntilBoardIdle());
        for (int x = 0; x < kBoardColumns; ++x) {
            for (int y = 0; y < kBoardRows; ++y) {
                EXPECT_NE(again.ballAt(x, y), nullptr) << x << ", " << y;
            }
        }
        // The pair moved right with the push.
        EXPECT_EQ(again.ballAt(5, 0)->colorNumber, 3);
        EXPECT_EQ(again.ballAt(5, 1)->colorNumber, 3);
        EXPECT_EQ(again.boardFaults(), Faults{});
    }
}

// Once a game is over (here by the L key, with groups left on the board) nothing removes a ball:
// not a tap on the game-over screen, nor one while the game screen fades out on the way back to
// the menu, nor a click that reaches a ball some other way.
TEST(BoardRaces, AnEndedGameRemovesNoMoreBalls) {
    GameBoard game;
    test_support::LogCapture log;
    ASSERT_FALSE(game.game().findGroup().empty());
    game.game().press(engine::Key::L);
    ASSERT_TRUE(game.gameOver());
    const auto tapGroup = [&game] {
        const auto group = game.game().findGroup();
        ASSERT_FALSE(group.empty());
        game.game().tapBall(group[0].first, group[0].second);
    };
    for (int i = 0; i < 3; ++i) {
        tapGroup();
    }
    const auto group = game.game().findGroup();
    game.game().ballAt(group[0].first, group[0].second)->ballClicked();
    game.game().tap(paths::kGameOverMenu);
    for (int frame = 0; game.game().shown(paths::kGame); ++frame) {
        ASSERT_LT(frame, 30) << "the game screen did not go";
        tapGroup();
    }
    game.step(3);
    EXPECT_EQ(game.score(), 0);
    EXPECT_EQ(game.game().findGroup(), group);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    EXPECT_TRUE(game.game().shown(paths::kMenu));
}

// Puts test versions of board links in place for a scope.
class LinksInPlace {
  public:
    LinksInPlace() : saved_(boardLinks()) {}
    ~LinksInPlace() { boardLinks() = saved_; }
    LinksInPlace(const LinksInPlace&) = delete;
    LinksInPlace& operator=(const LinksInPlace&) = delete;

  private:
    BoardLinks saved_;
};

// A game ended by the L key while the push of its last removal is due: when the push runs and
// finds no move left, the game is not ended a second time (a second game over would raise the
// card again, play its sound again and rank the game twice).
TEST(BoardRaces, APushAfterTheLKeyDoesNotEndTheGameAgain) {
    GameBoard game;
    game.load(board_test::checkerWithFullColumn(10));
    const LinksInPlace restore;
    BoardLinks& links = boardLinks();
    int gameOvers = 0;
    links.gameOver = [&gameOvers, original = links.gameOver] {
        ++gameOvers;
        original();
    };
    // The new column the push brings would be random and could hold a move; with no ball from
    // the pool it stays empty, so the pushed board has none left.
    links.takeBall = []() -> ColoredBall* { return nullptr; };
    game.tap(10, 0);  // empties column 10; its push is due two frames later
    ASSERT_TRUE(game.board().PushPending());
    game.game().press(engine::Key::L);
    ASSERT_TRUE(game.gameOver());
    const std::vector<EnumScreen> ended = ScreenStackController::getInstance().Screens();
    for (int frame = 0; frame < 20 && game.board().PushPending(); ++frame) {
        game.step();
    }
    ASSERT_FALSE(game.board().PushPending());
    game.step(10);
    EXPECT_FALSE(core::movesLeft(game.board().colours()));
    EXPECT_EQ(gameOvers, 0) << "the board ended the game the L key had ended";
    EXPECT_EQ(ScreenStackController::getInstance().Screens(), ended);
}

}  // namespace
