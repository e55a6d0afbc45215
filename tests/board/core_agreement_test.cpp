/*
 * Plays random games on the real board and checks each tap against the separate rules in core. The
 * board is copied before the tap, the same move is worked out by core::play, and the resting grid,
 * the points gained and the end of the game must agree. New columns get random colours from the
 * scene, so these are read back from the board and handed to the rules. Fixed seeds make the runs
 * repeatable.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/ball_grid_colours.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/items.hpp"
#include "core/neighbours.hpp"
#include "core/play.hpp"
#include "engine/game_object.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "tests/board/game_board.hpp"

namespace {

using board_test::GameBoard;

// Copies the colours into a board of its own, so the state before a tap survives the changes the
// tap makes to the grid.
core::Board snapshot(const BallGrid& grid) {
    const BallGridColours colours(grid);
    core::Board board;
    for (std::int32_t x = 0; x < core::kColumns; ++x) {
        for (std::int32_t y = 0; y < core::kRows; ++y) {
            board.set({x, y}, colours.colour(x, y));
        }
    }
    return board;
}

// Writes the top row first, since row 0 is the bottom, so a failed comparison reads like the
// screen. Each colour is one digit, which works for colours 0 to 9.
std::string text(const core::Board& board) {
    std::string out;
    for (std::int32_t y = core::kRows - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < core::kColumns; ++x) {
            const core::Colour c = board.colour(x, y);
            out += c == core::kEmpty ? '.' : static_cast<char>('0' + c);
        }
        out += '\n';
    }
    return out;
}

// The cells of balls that have a group, column by column.
std::vector<core::Cell> groupCells(const core::Board& board) {
    // Each ball of a group is listed, so a random pick favours large groups: five balls give five
    // entries, a pair gives two.
    std::vector<core::Cell> cells;
    for (std::int32_t x = 0; x < core::kColumns; ++x) {
        for (std::int32_t y = 0; y < core::kRows; ++y) {
            const core::Colour c = board.colour(x, y);
            if (c != core::kEmpty && core::touchesColour(board, {x, y}, c)) {
                cells.push_back({x, y});
            }
        }
    }
    return cells;
}

class CoreAgreementTest : public ::testing::TestWithParam<GameMode> {};

// A game's taps (groups, bombs and rows on its own random boards) end where the board's rules
// say: once the board rests, the grid, the points and the end of the game are those of the whole
// move computed from the board before the tap, with the new columns of a push read back from
// the board after it (the scene draws their colours).
TEST_P(CoreAgreementTest, EveryTapEndsWhereTheRulesSay) {
    GameBoard game(GetParam(), 7);
    std::mt19937 pick(11);
    BoostItem* items[2] = {};
    for (const ItemType type : {ItemType::Bomb, ItemType::Horizontal}) {
        BoostItem& item = game.game()
                              .scene()
                              .createRoot(std::string("Item") + items::itemTypeName(type))
                              .addComponent<BoostItem>();
        // The type must be set before the item is used below, where it selects the count key.
        // Index 0 holds the bomb and index 1 the row item.
        item.type_ = type;
        items[type == ItemType::Bomb ? 0 : 1] = &item;
    }
    int taps = 0;
    int pushes = 0;
    for (; taps < 40 && !game.gameOver(); ++taps) {
        // The board has to rest before it is copied, or the copy could catch a move half done.
        ASSERT_TRUE(game.idle());
        const core::Board before = snapshot(game.grid());
        const std::vector<core::Cell> groups = groupCells(before);
        ASSERT_FALSE(groups.empty()) << "a game without a move is over";
        core::Move move{core::Move::Kind::Group, groups[pick() % groups.size()]};
        // Every fourth tap uses an item, in turn: taps 3, 11 and 19 are bombs, taps 7, 15 and 23
        // are rows. The others remove a group.
        if (taps % 4 == 3) {
            const bool bomb = taps % 8 == 3;
            move.kind = bomb ? core::Move::Kind::Bomb : core::Move::Kind::Row;
            BoostItem* item = items[bomb ? 0 : 1];
            // The count is set afresh for each use, so it does not depend on earlier ones. The
            // item is activated before the tap that spends it.
            GuardedPrefs::SetInt(BoostItem::CountKey(item->type_), 3);
            GameModeManager::Instance().ActiveBoostItem(item);
        }
        const int score = game.score();
        game.tap(move.cell.column, move.cell.row);
        ASSERT_TRUE(game.idle());
        const core::Board after = snapshot(game.grid());

        const std::int32_t colours = game.board().BallColorCount();
        std::vector<core::Colour> incoming;
        // This first run passes no colours and serves only to learn how many columns the push
        // brings in.
        const core::PushPlan push = core::play(before, move, colours, {}).push;
        for (std::int32_t x = 0; x < push.incoming; ++x) {
            for (std::int32_t y = 0; y < core::kRows; ++y) {
                // New columns stand at the left, from column 0. Their colours are listed column by
                // column, each from the bottom up.
                incoming.push_back(after.colour(x, y));
            }
        }
        pushes += push.incoming > 0 ? 1 : 0;
        const core::Outcome out = core::play(before, move, colours, incoming);
        ASSERT_EQ(text(after), text(out.board))
            << "tap " << taps << " at (" << move.cell.column << ", " << move.cell.row << ")";
        EXPECT_EQ(game.score() - score, out.points) << "tap " << taps;
        EXPECT_EQ(game.gameOver(), !out.movesLeft) << "tap " << taps;
    }
    // These minimums keep the test from passing on a game that ended after a few taps or never
    // pushed in a column.
    EXPECT_GE(taps, 10);
    EXPECT_GE(pushes, 1) << "no tap emptied a column";
}

INSTANTIATE_TEST_SUITE_P(Modes, CoreAgreementTest,
                         ::testing::Values(GameMode::GameMode_Easy, GameMode::GameMode_Hard));

}  // namespace
