/*
 * Checks what boost items remove from the board, and the score, sounds, shake and stock that go
 * with it. The cell search is tested first on a LocalBoard, since it removes nothing; the other
 * tests need the full game scene. Those load a fixed grid, usually arm an item, record the values
 * to compare and then tap, which runs frame 0 of the removal. Later steps are counted from that
 * frame. In these cases a removal of n balls scores 2 * n * n.
 */
#include <gtest/gtest.h>

#include "audio/audio_manager.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "common/items.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/limit_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "tests/board/game_board.hpp"
#include "tests/board/local_board.hpp"

namespace {

using board_test::GameBoard;
using board_test::LocalBoard;

// Gives the clip's name, the form in which soundsOfLastFrame() reports what was played. at()
// throws for a colour without a sound entry.
std::string colorClip(int color) {
    return AudioManager::Instance().soundsByColor.at(static_cast<std::size_t>(color))->name();
}
std::string uiClip(UISoundType type) {
    return AudioManager::Instance().sound_by_ui.at(static_cast<std::size_t>(type))->name();
}

// Arms an item of `type` held by a test button of its own, with three items in hand.
BoostItem& armItem(GameBoard& game, ItemType type) {
    engine::GameObject& object =
        game.game().scene().createRoot(std::string("TestItem") + items::itemTypeName(type));
    BoostItem& item = object.addComponent<BoostItem>();
    item.type_ = type;
    // The stock starts at 3, so a used item shows up as a stored count of 2.
    GuardedPrefs::SetInt(BoostItem::CountKey(type), 3);
    GameModeManager::Instance().ActiveBoostItem(&item);
    EXPECT_EQ(GameModeManager::Instance().GetActiveBoostItem(), &item);
    return item;
}

engine::Vec2 panelPosition() {
    return MiddlePanelManager::Instance().PanelRect()->anchoredPosition();
}

TEST(BombCellsTest, DiamondOfReachThreeInCollectionOrder) {
    LocalBoard local;
    local.start();
    local.board().InitBalls();
    // The search returns occupied cells only, so the columns are filled from row 0 to make the
    // whole diamond visible.
    for (int x = 0; x < kBoardColumns; ++x) {
        local.board().generateColumn(x, 0);
    }
    // Each row's reach shrinks by one per step away from the centre: 7 cells in row 7, then 5, 3
    // and 1 on either side, 25 in all. The comparison is on lists, so the order counts too: the
    // centre row, then the row above before the row below at each distance, left to right within a
    // row.
    const CellList centre = local.board().FindBombNeighbors(5, 7, 3);
    const CellList expected = {
        {2, 7},  {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7},  // row y
        {3, 8},  {4, 8}, {5, 8}, {6, 8}, {7, 8},                  // y + 1
        {3, 6},  {4, 6}, {5, 6}, {6, 6}, {7, 6},                  // y - 1
        {4, 9},  {5, 9}, {6, 9},                                  // y + 2
        {4, 5},  {5, 5}, {6, 5},                                  // y - 2
        {5, 10},                                                  // y + 3
        {5, 4},                                                   // y - 3
    };
    EXPECT_EQ(centre, expected);

    // Only a quarter of the diamond lies on the board here: 4 + 3 + 2 + 1 = 10 cells. The opposite
    // corner (10, 14) mirrors it, so its size alone is checked.
    const CellList corner = local.board().FindBombNeighbors(0, 0, 3);
    const CellList expectedCorner = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1},
                                     {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}};
    EXPECT_EQ(corner, expectedCorner);
    EXPECT_EQ(local.board().FindBombNeighbors(10, 14, 3).size(), 10u);

    CellList row;
    // Reach 2 around column 9 spans columns 7 to 11, and column 11 does not exist, which leaves
    // four cells.
    local.board().GetBallsBomb(row, 9, 3, 2);
    EXPECT_EQ(row, (CellList{{7, 3}, {8, 3}, {9, 3}, {10, 3}})) << "clipped at column 10";
    // The same list is passed again without being cleared, so the unchanged size of 4 shows that
    // nothing was appended.
    local.board().GetBallsBomb(row, 5, 3, -1);
    EXPECT_EQ(row.size(), 4u) << "a negative reach adds nothing";
}

TEST(BombCellsTest, OnlyOccupiedCellsCount) {
    LocalBoard local;
    local.start();
    local.board().InitBalls();
    // Column 0 gets three balls with empty cells below them. Of the diamond around (0, 13), row 15
    // is off the board, (0, 11) and (0, 10) are empty, and seven cells remain.
    local.board().generateColumn(0, 12);  // rows 12 to 14 only
    local.board().generateColumn(1, 0);
    // Row 10 is reached only at column 0, which is empty there.
    EXPECT_EQ(local.board().FindBombNeighbors(0, 13, 3),
              (CellList{{0, 13}, {1, 13}, {0, 14}, {1, 14}, {0, 12}, {1, 12}, {1, 11}}));
}

TEST(ItemTest, BombInTheCornerOfAFullBoard) {
    GameBoard game;
    // The no-move board has no pair, so keepGoing() adds one at the top of column 10, out of reach
    // of a bomb at (0, 0).
    game.load(board_test::keepGoing(board_test::noMoveBoard()));
    armItem(game, ItemType::Bomb);
    const engine::Vec2 home = panelPosition();
    // Colour, score and panel position are read before the tap, because the tap removes this ball
    // and changes the score.
    const int color = game.grid()[0][0]->colorNumber;
    const int score = game.score();

    game.tap(0, 0);
    // The corner diamond holds 10 balls: 2 * 10 * 10 = 200 points, and 165 - 10 = 155 balls stay.
    // No column is emptied, since column 0 loses only its four lowest balls, so no new balls come
    // in to change the count.
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 10);
    EXPECT_EQ(game.score(), score + 200);
    EXPECT_EQ(board_test::ballCount(game.grid()), 155);
    EXPECT_EQ(GameModeManager::Instance().GetActiveBoostItem(), nullptr) << "the item is used";
    EXPECT_EQ(GuardedPrefs::GetInt(BoostItem::CountKey(ItemType::Bomb)), 2);
    EXPECT_TRUE(game.board().DeactivatedBalls().empty());
    EXPECT_EQ(game.board().DestroyedBallsStreams(), -1);

    // The sounds are expected in the frame after the tap, with the colour clip before the item's
    // own.
    game.step();
    EXPECT_EQ(game.soundsOfLastFrame(),
              (std::vector<std::string>{colorClip(color), uiClip(UISoundType::bomb)}));
    // The board shakes for 0.7 s (21 frames) and comes back to where it was.
    game.step(6);
    EXPECT_NE(panelPosition(), home);
    // Together with the 1 and 6 frames already run, this reaches frame 21, the end of the shake.
    game.step(14);
    EXPECT_EQ(panelPosition(), home);
}

TEST(ItemTest, BombInTheMiddleInTimeMode) {
    GameBoard game(GameMode::GameMode_Time);
    // Loading runs frames, and a running countdown would change the remaining time the test relies
    // on. The time is set to 30 only after the load, just before the tap.
    LimitManager::Instance().StopCountdown();
    game.load(board_test::noMoveBoard());
    armItem(game, ItemType::Bomb);
    LimitManager::Instance().RemainingTime(30);
    const int score = game.score();
    game.tap(5, 7);
    // The whole diamond fits on the board: 25 balls, hence 2 * 25 * 25 = 1250 points.
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 25);
    EXPECT_EQ(game.score(), score + 1250);
    EXPECT_EQ(LimitManager::Instance().RemainingTime(), 60) << "30 + 70, capped at 60";
    // Rows above the diamond fell: column 5 lost seven balls, the others fewer.
    EXPECT_NE(game.grid()[5][7].get(), nullptr);
    // Column 5 keeps 15 - 7 = 8 balls, in rows 0 to 7. Column 2, at the tip of the diamond, loses
    // one and keeps rows 0 to 13.
    EXPECT_EQ(game.grid()[5][8].get(), nullptr);
    EXPECT_NE(game.grid()[2][13].get(), nullptr);
    EXPECT_EQ(game.grid()[2][14].get(), nullptr);
}

TEST(ItemTest, BombThatEmptiesAColumnCausesAPush) {
    GameBoard game;
    // Column 2 is two balls high; the bomb centred on its bottom ball takes both.
    BallInfoGrid grid = board_test::noMoveBoard();
    for (std::size_t y = 2; y < grid[2].size(); ++y) {
        grid[2][y].reset();
    }
    game.load(grid);
    // Follows one ball by identity. Column 1 loses rows 0 to 2 to the bomb, so this ball drops
    // from row 14 to row 11 before the push carries it sideways.
    const ColoredBall* left = game.grid()[1][14].get();
    armItem(game, ItemType::Bomb);
    game.tap(2, 0);
    EXPECT_EQ(game.grid()[2][0].get(), nullptr);
    // The push comes two frames after the removal; until then column 2 is simply empty.
    game.step(2);
    EXPECT_EQ(game.board().AddedBalls().back().size(), 15u) << "one new full column";
    // An ASSERT, because currentY is used as an index into column 2 in the next check.
    ASSERT_EQ(left->currentX, 2) << "column 1 moved into the emptied column";
    EXPECT_EQ(game.grid()[2][static_cast<std::size_t>(left->currentY)].get(), left);
    EXPECT_NE(game.grid()[0][14].get(), nullptr);
}

TEST(ItemTest, HorizontalTakesTheWholeRowWhateverTheColumn) {
    GameBoard game;
    BallInfoGrid grid = board_test::noMoveBoard();
    grid[10][0] = grid[10][1];  // a pair at the bottom, so the game goes on
    game.load(grid);
    armItem(game, ItemType::Horizontal);
    const engine::Vec2 home = panelPosition();
    // The tap is in column 7, but the expected clip follows the ball in column 0, so that ball's
    // colour is read while it is still there.
    const int color = game.grid()[0][14]->colorNumber;
    const int score = game.score();
    game.tap(7, 14);
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 11);
    EXPECT_EQ(game.score(), score + 11 * 11 * 2);
    // Row 14 is the top row, so no balls lie above it to fall into the gaps and its cells stay
    // empty.
    for (int x = 0; x < kBoardColumns; ++x) {
        EXPECT_EQ(game.grid()[static_cast<std::size_t>(x)][14].get(), nullptr);
    }
    game.step();
    EXPECT_EQ(game.soundsOfLastFrame(),
              (std::vector<std::string>{colorClip(color), uiClip(UISoundType::Horizontal)}))
        << "the colour of the leftmost ball of the row";
    game.step(2);
    EXPECT_NE(panelPosition(), home);
    // This is frame 7 after the tap, one past the 6 frames that the shake lasts.
    game.step(4);  // 0.2 s
    EXPECT_EQ(panelPosition(), home);
}

TEST(ItemTest, HorizontalOnARowThatThreeColumnsReach) {
    GameBoard game;
    // Text rows run from the top down, so the three balls are in row 2. Empty cells do not count:
    // 3 balls give 2 * 3 * 3 = 18 points.
    game.load(board_test::gridFromRows({
        "012........",
        "12301230123",
        "23012301230",
    }));
    armItem(game, ItemType::Horizontal);
    const int score = game.score();
    game.tap(1, 2);
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 3);
    EXPECT_EQ(game.score(), score + 18);
}

TEST(ItemTest, HorizontalOnALoneBallRemovesNothingButShakesAndSounds) {
    GameBoard game;
    game.load(board_test::gridFromRows({
        "0..........",
        "12301230123",
    }));
    armItem(game, ItemType::Horizontal);
    const engine::Vec2 home = panelPosition();
    const int score = game.score();
    // A snapshot of the whole board, so that a ball moved or recoloured is noticed as well as one
    // removed.
    const auto rows = game.rows();
    game.tap(0, 1);
    EXPECT_EQ(game.score(), score);
    EXPECT_EQ(game.rows(), rows);
    EXPECT_EQ(game.board().Touchable(), 0);
    EXPECT_EQ(GameModeManager::Instance().GetActiveBoostItem(), nullptr) << "used all the same";
    EXPECT_EQ(GuardedPrefs::GetInt(BoostItem::CountKey(ItemType::Horizontal)), 2);
    game.step();
    // No colour clip is expected, since no ball was removed; only the item's own sound plays.
    EXPECT_EQ(game.soundsOfLastFrame(), std::vector<std::string>{uiClip(UISoundType::Horizontal)});
    game.step(2);
    EXPECT_NE(panelPosition(), home);
}

TEST(ItemTest, AnItemOfNoKindRemovesNothingAndStaysArmed) {
    GameBoard game;
    // Puts a pair of colour 1 at (0, 0) and (0, 1), a group that could be removed. An unchanged
    // score therefore shows that the armed item took the place of the ordinary removal.
    game.load(board_test::checkerWith({
        "1          ",
        "1          ",
    }));
    BoostItem& none = armItem(game, ItemType::None);
    const int score = game.score();
    game.tap(0, 0);
    EXPECT_EQ(game.score(), score);
    EXPECT_EQ(GameModeManager::Instance().GetActiveBoostItem(), &none);
    // Tells a tap that did nothing from one that was refused, as both leave the score alone.
    EXPECT_EQ(game.board().LastTouchedBall(), game.grid()[0][0].get()) << "the tap was accepted";
}

TEST(ItemTest, ScoreEventTakesTheTwoBottomRows) {
    GameBoard game;
    game.load(board_test::noMoveBoard());
    const ColoredBall* third = game.grid()[6][2].get();
    const int score = game.score();
    // Called directly, with no tap and no item armed, so the checks below see the board before
    // another frame has run.
    game.board().ScoreEventHorizontal();
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 22);
    EXPECT_EQ(game.score(), score + 22 * 22 * 2);
    // With both lower rows gone, the ball from row 2 is already stored in row 0, although the
    // board is not at rest until idle() has run its frames.
    EXPECT_EQ(game.grid()[6][0].get(), third);
    EXPECT_EQ(game.board().Touchable(), 1);
    ASSERT_TRUE(game.idle());
}

}  // namespace
