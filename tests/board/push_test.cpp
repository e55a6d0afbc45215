#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "persistence/guarded_prefs.hpp"
#include "pools/pool_manager.hpp"
#include "tests/board/game_board.hpp"
#include "tests/board/local_board.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using board_test::checkerWith;
using board_test::GameBoard;
using board_test::LocalBoard;

// The identity of every ball of the grid, [column][row].
using Identities = std::array<std::array<const ColoredBall*, kBoardRows>, kBoardColumns>;
// Copies addresses only, with nullptr for an empty cell, so comparing two snapshots also shows
// whether the gaps stayed where they were.
Identities identities(const BallGrid& grid) {
    Identities ids{};
    for (std::size_t x = 0; x < grid.size(); ++x) {
        for (std::size_t y = 0; y < grid[x].size(); ++y) {
            ids[x][y] = grid[x][y].get();
        }
    }
    return ids;
}

// A full board whose given columns are entirely colour 1, joined along row 0 when `joined`.
BallInfoGrid fullColumnsOfOne(std::initializer_list<int> columns, bool joined) {
    BallInfoGrid grid = checkerWith({});
    // The bounds start at the opposite ends so that the first column given replaces both: {10}
    // gives 10 and 10, {3, 7} gives 3 and 7. With no columns lo stays above hi and the joining
    // loop does not run.
    int lo = 10;
    int hi = 0;
    for (int c : columns) {
        for (auto& cell : grid[static_cast<std::size_t>(c)]) {
            cell = BallInfo{1};
        }
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    if (joined) {
        for (int x = lo; x <= hi; ++x) {
            grid[static_cast<std::size_t>(x)][0] = BallInfo{1};
        }
    }
    return grid;
}

// One removal and the push that follows it. A surviving column moves right by the number of
// emptied columns on its right: with 3 and 7 emptied, column 2 goes to 4, column 5 to 6, and
// column 8 stays. The emptied columns must be listed in ascending order, because the test uses the
// first and last as the ends of the joining row.
struct PushCase {
    std::vector<int> emptied;
    // Where each old column ends up (-1: emptied), and how many new columns enter.
    std::array<int, 11> destination;
    int newColumns;
    // 165 less the balls removed plus 15 for each new column. For columns 3 and 7 that is 165 -
    // (15 + 15 + 3) + 30 = 162.
    int ballsAfter;  // on the board once the new columns are in
};

class PushTest : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushTest, ClosesUpEmptiedColumnsTwoFramesAfterTheRemoval) {
    const PushCase c = GetParam();
    GameBoard game;
    BallInfoGrid grid = checkerWith({});
    for (int column : c.emptied) {
        for (auto& cell : grid[static_cast<std::size_t>(column)]) {
            cell = BallInfo{1};
        }
    }
    // One tap removes one connected group, so two separate columns can only empty together if row
    // 0 links them.
    const bool joined = c.emptied.size() > 1;
    if (joined) {
        for (int x = c.emptied.front(); x <= c.emptied.back(); ++x) {
            grid[static_cast<std::size_t>(x)][0] = BallInfo{1};
        }
    }
    game.load(grid);
    game.tap(c.emptied.front(), 0);
    // Frame 0: the removal and the falls are in the grid, nothing has moved sideways.
    const Identities before = identities(game.grid());
    // Counted after the tap, because the entry for a removal that empties a column is added by the
    // push and not by the removal.
    const std::size_t addedEntries = game.board().AddedBalls().size();
    game.step();
    EXPECT_EQ(identities(game.grid()), before) << "frame 1: no push yet";
    game.step();  // frame 2: the push
    const Identities after = identities(game.grid());
    for (int x = 0; x < kBoardColumns; ++x) {
        const int to = c.destination[static_cast<std::size_t>(x)];
        if (to < 0) {
            continue;
        }
        // The column must move as a unit, empty cells included. In the case of columns 3 and 7,
        // columns 4 to 6 arrive with a gap at the top, which matches as nullptr against nullptr.
        for (int y = 0; y < kBoardRows; ++y) {
            const ColoredBall* ball =
                before[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            EXPECT_EQ(after[static_cast<std::size_t>(to)][static_cast<std::size_t>(y)], ball)
                << "column " << x << " row " << y;
            if (ball != nullptr) {
                // A ball stores its own cell as well, and the push has to keep that in step with
                // the grid: the column changes, the row does not.
                EXPECT_EQ(ball->currentX, to);
                EXPECT_EQ(ball->currentY, y);
            }
        }
    }
    // The new columns: full, at the left edge, made of balls that were not on the board.
    std::set<const ColoredBall*> old;
    for (const auto& column : before) {
        // Empty cells put a nullptr in the set too. It cannot upset the check below, since each
        // new cell is first asserted to hold a ball.
        old.insert(column.begin(), column.end());
    }
    for (int x = 0; x < c.newColumns; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            const ColoredBall* ball =
                after[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            ASSERT_NE(ball, nullptr) << x << ", " << y;
            EXPECT_EQ(old.count(ball), 0u);
        }
    }
    // A push adds a single entry however many columns enter, so two new columns give one list of
    // 30 balls. The size is asserted first because back() needs a non-empty list.
    ASSERT_EQ(game.board().AddedBalls().size(), addedEntries + 1);
    EXPECT_EQ(game.board().AddedBalls().back().size(), static_cast<std::size_t>(15 * c.newColumns));
    EXPECT_EQ(board_test::ballCount(game.grid()), c.ballsAfter);
    ASSERT_TRUE(game.idle());
}

INSTANTIATE_TEST_SUITE_P(Cases, PushTest,
                         ::testing::Values(
                             // Column 0 alone: nothing moves, one new column enters at 0.
                             PushCase{{0}, {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 165},
                             // Column 10 alone: every other column moves right by one.
                             PushCase{{10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}, 1, 165},
                             // Columns 3 and 7 at once (joined along row 0, so columns 4 to 6 lose
                             // a ball each): 4 to 6 move by one, 0 to 2 by two.
                             PushCase{{3, 7}, {2, 3, 4, -1, 5, 6, 7, -1, 8, 9, 10}, 2, 162}));

TEST(PushTest, SlidesHoldTheBoardAndTheNewColumnsDropFromAbove) {
    GameBoard game;
    game.load(fullColumnsOfOne({10}, false));
    const FieldManager& field = FieldManager::Instance();
    // This ball sits directly left of the column to be emptied, so it must slide from column 9 to
    // column 10 and stay in row 5.
    const ColoredBall* sliding = game.grid()[9][5].get();
    game.tap(10, 0);
    game.step(2);  // frame 2: the push
    EXPECT_TRUE(sliding->beingColumnTranslated);
    EXPECT_TRUE(game.board().BallFalling());
    // Despite its name, the counter rises while balls slide and is 0 when none does. Ten columns
    // of 15 balls move here, so it reads 150.
    EXPECT_EQ(game.board().Touchable(), 10 * 15) << "one unit per sliding ball";
    const ColoredBall* newBall = game.grid()[0][0].get();
    ASSERT_NE(newBall, nullptr);
    // Row 14 is the top row. The start height is one cell above it, even for this ball, whose
    // place is row 0.
    const float top = field.Positions()[0][14].y;
    EXPECT_FLOAT_EQ(newBall->rect()->anchoredPosition().y, top + field.CellSizeY())
        << "new balls are placed above the board";
    EXPECT_TRUE(newBall->touchable_);
    game.step();  // frame 3: the new balls start dropping
    // The flag of a new ball follows its own drop: it is still set in the frame of the push,
    // cleared while the ball falls and set again on landing.
    EXPECT_FALSE(newBall->touchable_);
    game.step(5);  // frame 8: the slides are over
    EXPECT_EQ(game.board().Touchable(), 0);
    EXPECT_FALSE(sliding->beingColumnTranslated);
    // Balls come to rest on whole coordinates, so the expected value is the cell position rounded
    // down.
    EXPECT_FLOAT_EQ(sliding->rect()->anchoredPosition().x, std::floor(field.Positions()[10][5].x));
    // The slides ending does not free the board: Touchable() is already 0 here, yet BallFalling()
    // holds for one more frame.
    EXPECT_TRUE(game.board().BallFalling()) << "held for 0.22 s";
    game.step();  // frame 9
    EXPECT_FALSE(game.board().BallFalling());
    EXPECT_TRUE(newBall->touchable_);
    EXPECT_FLOAT_EQ(newBall->rect()->anchoredPosition().y, std::floor(field.Positions()[0][0].y));
}

TEST(PushTest, AColumnPastTheRightEdgeIsRefusedAndTheBoardKept) {
    GameBoard game;
    game.load(checkerWith({}));
    const Identities before = identities(game.grid());
    const std::size_t added = game.board().AddedBalls().size();
    test_support::LogCapture log;
    // Columns run from 0 to 10, so 11 is the first index past the edge. The log capture begins
    // after the load, so the one error counted comes from this call.
    game.board().pushColumns(kBoardColumns);
    EXPECT_EQ(identities(game.grid()), before);
    EXPECT_EQ(game.board().AddedBalls().size(), added) << "no new columns";
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_FALSE(game.gameOver());
}

TEST(GenerationTest, RandomColumnFromARowUpwards) {
    LocalBoard local;
    local.start();
    local.board().InitBalls();
    const BallList column = local.board().generateColumn(4, 9);
    // Rows 9 to 14 are filled, which makes 15 - 9 = 6 balls.
    ASSERT_EQ(column.size(), 6u);
    for (std::size_t i = 0; i < column.size(); ++i) {
        EXPECT_EQ(column[i]->currentX, 4);
        EXPECT_EQ(column[i]->currentY, static_cast<int>(9 + i)) << "bottom first";
        // The returned list and the grid must refer to the same ball, not to two equal ones.
        EXPECT_EQ((*local.board().CurrentBalls())[4][9 + i].get(), column[i].get());
        EXPECT_TRUE(column[i]->gameObject()->activeSelf());
        EXPECT_EQ(column[i]->image_color_->picture(),
                  column[i]->color_sprite_[static_cast<std::size_t>(column[i]->colorNumber)]);
    }
    // The cell just below the starting row must stay empty.
    EXPECT_EQ((*local.board().CurrentBalls())[4][8].get(), nullptr);
}

TEST(GenerationTest, SavedColumnFillsOnlyItsBalls) {
    LocalBoard local;
    local.start();
    local.board().InitBalls();
    BallInfoColumn saved{};
    for (int y = 0; y < 12; ++y) {
        // Rows 0 to 3 get colours 3, 2, 1 and 0, and the pattern repeats. Neighbouring rows
        // differ, so a column filled in the wrong order would show.
        saved[static_cast<std::size_t>(y)] = BallInfo{3 - y % 4};
    }
    const BallList column = local.board().generateColumn(2, saved);
    ASSERT_EQ(column.size(), 12u);
    const BallGrid& grid = *local.board().CurrentBalls();
    for (int y = 0; y < 12; ++y) {
        ASSERT_NE(grid[2][static_cast<std::size_t>(y)].get(), nullptr);
        EXPECT_EQ(grid[2][static_cast<std::size_t>(y)]->colorNumber, 3 - y % 4);
    }
    for (int y = 12; y < 15; ++y) {
        EXPECT_EQ(grid[2][static_cast<std::size_t>(y)].get(), nullptr);
    }
}

TEST(GenerationTest, ASavedColourWithoutAPictureLeavesTheCellEmpty) {
    LocalBoard local;
    local.start();
    local.board().InitBalls();
    BallInfoColumn saved{};
    saved[0] = BallInfo{2};
    saved[1] = BallInfo{9};
    saved[2] = BallInfo{-1};
    // Neither 9 nor -1 has a picture, so of the three saved cells only the one with colour 2
    // yields a ball.
    EXPECT_EQ(local.board().generateColumn(0, saved).size(), 1u);
}

struct ModeCase {
    int toldMode;  // -1: never told
    int colors;
};

class ColorCountTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ColorCountTest, ComesFromTheModeTheBoardIsTold) {
    const ModeCase c = GetParam();
    LocalBoard local;
    local.start();
    // The stored mode is the flow's business: the board goes by what it is told.
    GuardedPrefs::SetInt("current_level_mode", 2);
    if (c.toldMode >= 0) {
        local.board().SetMode(c.toldMode);
    }
    local.board().InitBalls();
    EXPECT_EQ(local.board().BallColorCount(), c.colors);
    ASSERT_NE(local.board().RawBalls(), nullptr);
    EXPECT_EQ(local.board().RawBalls()->size(), static_cast<std::size_t>(c.colors));

    // Only those colours appear in generated columns, and all of them do.
    std::set<int> seen;
    for (int round = 0; round < 20; ++round) {
        local.board().InitBalls();
        for (int x = 0; x < kBoardColumns; ++x) {
            for (const auto& ball : local.board().generateColumn(x, 0)) {
                seen.insert(ball->colorNumber);
            }
        }
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.colors));
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), c.colors - 1);
}

// Modes 1 and 2 give five and six colours. Mode 0, a missing value and the other numbers tried, 3
// and 7, give four.
INSTANTIATE_TEST_SUITE_P(Modes, ColorCountTest,
                         ::testing::Values(ModeCase{-1, 4}, ModeCase{0, 4}, ModeCase{1, 5},
                                           ModeCase{2, 6}, ModeCase{3, 4}, ModeCase{7, 4}));

TEST(ClearScreenTest, ANewGameEmptiesTheStackAndHandsTheOldBallsBack) {
    GameBoard game;
    // A few removals, so the stack holds grids.
    for (int i = 0; i < 3; ++i) {
        const auto group = game.game().findGroup();
        ASSERT_FALSE(group.empty());
        game.tap(group.front().first, group.front().second);
        ASSERT_TRUE(game.idle());
    }
    ASSERT_EQ(game.board().PreviousBall().size(), 3u);
    std::set<const ColoredBall*> oldBoard;
    for (const auto& column : game.grid()) {
        for (const auto& cell : column) {
            oldBoard.insert(cell.get());
        }
    }

    game.board().clearScreen();
    MiddlePanelManager::Instance().RudeSpawn();
    EXPECT_TRUE(game.board().PreviousBall().empty());
    EXPECT_TRUE(game.board().AddedBalls().empty());
    EXPECT_EQ(board_test::ballCount(game.grid()), 165);
    ASSERT_TRUE(game.idle());

    // Once the removed balls have vanished, every ball that is switched on is on the board:
    // nothing of the old board stays on, hidden.
    game.step(90);
    int on = 0;
    for (const auto& ball : PoolManager::Instance->Colors()) {
        on += ball->gameObject()->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(on, 165);
    for (const auto& column : game.grid()) {
        for (const auto& cell : column) {
            EXPECT_TRUE(cell->image_color_->enabled());
            EXPECT_TRUE(cell->gameObject()->getComponent<engine::Image>()->enabled());
        }
    }
    // The board's list of what it took holds the new board's balls, each once, and nothing of
    // the old board's.
    const BallList& taken = game.board().TakenBalls();
    EXPECT_EQ(taken.size(), 165u);
    std::set<const ColoredBall*> distinct;
    for (const auto& h : taken) {
        distinct.insert(h.get());
    }
    EXPECT_EQ(distinct.size(), 165u);
    for (const auto& column : game.grid()) {
        for (const auto& cell : column) {
            EXPECT_EQ(distinct.count(cell.get()), 1u);
        }
    }
}

TEST(ClearScreenTest, RepeatedNewGamesKeepThePoolBounded) {
    GameBoard game;
    for (int round = 0; round < 6; ++round) {
        const auto group = game.game().findGroup();
        ASSERT_FALSE(group.empty());
        game.tap(group.front().first, group.front().second);
        ASSERT_TRUE(game.idle());
        game.board().clearScreen();
        MiddlePanelManager::Instance().RudeSpawn();
        ASSERT_TRUE(game.idle());
        // Gives the removed balls time to vanish, so that those of one round do not pile up on
        // those of the next.
        game.step(80);
    }
    // Each new game reuses the balls of the one before; only balls still vanishing when a new
    // game begins need new ones. Kept on and hidden, six boards would leave 990 balls behind.
    EXPECT_LT(PoolManager::Instance->Colors().size(), 2u * 165u);
}

}  // namespace
