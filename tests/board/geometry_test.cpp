/*
 * Checks where cells, the board panel and dropping balls are placed, and when the drops end. Panel
 * loading sizes the board and passes that size to the field, whose cell positions then fix where
 * balls start and land. The tests run on a LocalBoard and step it by frames, 30 to the second. The
 * field and the managers are shared single objects, so the order of load, start step and spawn
 * matters, and the first test resets the field before and after itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "engine/layout_rect.hpp"
#include "tests/board/local_board.hpp"

namespace {

using board_test::LocalBoard;

// 990 / 11 columns gives 90 and 1500 / 15 rows gives 100. Positions are cell centres: column 10,
// row 14 lies at 10.5 * 90 = 945 and 14.5 * 100 = 1450. The 41 balls per colour are 165 / 4
// without the remainder.
TEST(FieldManagerTest, CellsOfA990By1500Board) {
    FieldManager::resetForTests();
    FieldManager& field = FieldManager::Instance();
    field.initPositions({990.0f, 1500.0f});
    EXPECT_FLOAT_EQ(field.CellSizeX(), 90.0f);
    EXPECT_FLOAT_EQ(field.CellSizeY(), 100.0f);
    EXPECT_EQ(field.Positions()[0][0], (engine::Vec2{45.0f, 50.0f}));
    EXPECT_EQ(field.Positions()[10][14], (engine::Vec2{945.0f, 1450.0f}));
    EXPECT_EQ(field.BallsRatio()[0], 11);
    EXPECT_EQ(field.BallsRatio()[1], 15);
    EXPECT_EQ(field.BallCount(), 165);
    EXPECT_EQ(field.PerColorBallCount(), 41);
    EXPECT_EQ(&FieldManager::Instance(), &field) << "made once, then always the same object";
    // Leaves no 990 by 1500 field behind for the tests that follow.
    FieldManager::resetForTests();
}

struct SizingCase {
    float aspect;
    float expectedWidthShare;  // of the panel's unchanged width
};

class PanelSizingTest : public ::testing::TestWithParam<SizingCase> {};

// Worked for aspect 0.75: the screen is 1080 / 0.75 = 1440 high, the anchors span 0.7 of it, and
// the board height is 1440 * 0.7 * 1.0058, about 1013.8. The width is 1080 * 0.85 = 918.
TEST_P(PanelSizingTest, SizesTheBoardToTheScreen) {
    const SizingCase c = GetParam();
    LocalBoard::Options options;
    options.aspect = c.aspect;
    options.anchorBottom = 0.1f;
    options.anchorTop = 0.8f;
    LocalBoard local(options);
    local.runner().load();

    const float span = 0.8f - 0.1f;
    const float expectedHeight = (1080.0f / c.aspect) * (span * 1.0058f);
    const float expectedWidth = 1080.0f * c.expectedWidthShare;
    const engine::Vec2 size = local.panel().RectSize();
    EXPECT_NEAR(size.y, expectedHeight, 0.01f);
    EXPECT_NEAR(size.x, expectedWidth, 0.01f);
    // The width is applied to the rectangle, the height is not.
    EXPECT_NEAR(local.panelObject().rect()->width(), expectedWidth, 0.01f);
    // For aspect 0.75 the rectangle stays 1008 high against a board height of about 1013.8, so the
    // tolerance of 0.5 still tells the two apart.
    EXPECT_NEAR(local.panelObject().rect()->height(), 1080.0f / c.aspect * span, 0.5f);
    // The geometry follows the board size.
    EXPECT_NEAR(FieldManager::Instance().CellSizeX(), expectedWidth / 11.0f, 0.001f);
    EXPECT_NEAR(FieldManager::Instance().CellSizeY(), expectedHeight / 15.0f, 0.001f);
}

// The tall screens, 0.5625 and about 0.46, keep the full width of 1080. At two thirds the share
// drops in one jump to about 0.867, a width of 936.
INSTANTIATE_TEST_SUITE_P(Aspects, PanelSizingTest,
                         ::testing::Values(SizingCase{9.0f / 16.0f, 1.0f},
                                           // 3:4 is wide: the width shrinks to 1 - 0.2 * 0.75.
                                           SizingCase{0.75f, 0.85f},
                                           // Exactly two thirds already counts as wide.
                                           SizingCase{0.6666667f, 1.0f - 0.2f * 0.6666667f},
                                           SizingCase{9.0f / 19.5f, 1.0f}));

// Builds no board, so it also depends on earlier tests having left no panel registered.
TEST(PanelSizingTest, MissingPanelIsReportedWithItsMessage) {
    try {
        MiddlePanelManager::Instance();
        FAIL() << "no board panel is registered";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "MiddlePanelManager was not assigned!");
    }
}

TEST(BoardControllerTest, RegistersInItsStartStepOnly) {
    LocalBoard local;
    local.runner().load();
    try {
        ColoredBallManager::Instance();
        FAIL() << "the board controller registers in its start step";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "ColoredBallManager was not assigned!");
    }
    // The first step runs the start step; load() alone leaves the controller unregistered.
    local.step();
    EXPECT_EQ(&ColoredBallManager::Instance(), &local.board());
}

TEST(BoardPanelTest, PlacesAColumnAboveTheBoardAndDropsItIntoItsCells) {
    LocalBoard local;
    local.start();
    local.board().InitBalls();
    BallInfoColumn saved{};
    // Rows 10 to 14 stay empty, so the column must come back with 10 balls and not 15.
    for (int y = 0; y < 10; ++y) {
        saved[static_cast<std::size_t>(y)] = BallInfo{y % 4};
    }
    const BallList column = local.panel().SpawnColumn(3, saved);
    ASSERT_EQ(column.size(), 10u);

    const FieldManager& field = FieldManager::Instance();
    const float cell = field.CellSizeY();
    const engine::Vec2 top = field.Positions()[3][14];
    for (std::size_t i = 0; i < column.size(); ++i) {
        const ColoredBall& ball = *column[i];
        const engine::LayoutRect& rect = *ball.rect();
        EXPECT_EQ(ball.currentX, 3);
        EXPECT_EQ(ball.currentY, static_cast<int>(i));
        EXPECT_EQ(rect.gameObject()->parent(), &local.panelObject());
        // Squares as tall as a cell, stacked upwards from just above the top row.
        EXPECT_NEAR(rect.width(), cell, 1e-3f);
        EXPECT_NEAR(rect.height(), cell, 1e-3f);
        EXPECT_FLOAT_EQ(rect.anchoredPosition().x, top.x);
        // Ball 0 starts one cell above the top row and ball 9 ten cells above it. Each ball
        // therefore drops 15 cells, whatever its row, and the column lands together.
        EXPECT_FLOAT_EQ(rect.anchoredPosition().y, top.y + cell * static_cast<float>(i + 1));
        EXPECT_TRUE(ball.touchable_) << "the drop starts one frame later";
    }

    local.step();  // the drop starts
    for (const auto& h : column) {
        EXPECT_FALSE(h->touchable_);
    }
    EXPECT_EQ(local.board().Touchable(), 0) << "drops do not use the touch counter";
    local.step(6);  // 0.2 s later the balls have landed
    for (std::size_t i = 0; i < column.size(); ++i) {
        const ColoredBall& ball = *column[i];
        EXPECT_TRUE(ball.touchable_);
        // The landing height is rounded down to a whole number, so it can lie a little below the
        // cell's centre.
        EXPECT_FLOAT_EQ(ball.rect()->anchoredPosition().y, std::floor(field.Positions()[3][i].y));
    }
}

TEST(BoardPanelTest, ANewBoardDropsInWithoutTouchingTheCounter) {
    LocalBoard local;
    local.start();
    local.panel().RudeSpawn();
    const BallGrid& grid = *local.board().CurrentBalls();
    ASSERT_EQ(board_test::ballCount(grid), 165);
    // Dereferences each cell, so it may be used only on a full grid; the count of 165 above makes
    // sure of that.
    auto all = [&](auto predicate) {
        for (const auto& column : grid) {
            for (const auto& cell : column) {
                if (!predicate(*cell)) {
                    return false;
                }
            }
        }
        return true;
    };
    local.step();
    EXPECT_TRUE(all([](const ColoredBall& b) { return !b.touchable_; }));
    // Together with the step before it, this loop reaches the sixth frame, the last one in which
    // the balls are still dropping. Unlike falls after a removal, these drops neither raise the
    // counter nor set the falling flag.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(local.board().Touchable(), 0);
        EXPECT_FALSE(local.board().BallFalling());
        local.step();
    }
    EXPECT_TRUE(all([](const ColoredBall& b) { return !b.touchable_; }));
    local.step();  // 0.2 s after the frame that followed the spawn
    EXPECT_TRUE(all([](const ColoredBall& b) { return b.touchable_; }));
    EXPECT_EQ(local.board().Touchable(), 0);
    const FieldManager& field = FieldManager::Instance();
    EXPECT_TRUE(all([&](const ColoredBall& b) {
        return b.rect()->anchoredPosition().y ==
               std::floor(field
                              .Positions()[static_cast<std::size_t>(b.currentX)]
                                          [static_cast<std::size_t>(b.currentY)]
                              .y);
    }));
}

TEST(BoardPanelTest, BallsOfA990By1500BoardAre100Square) {
    LocalBoard local;
    local.start();
    // Set after the start, so the round cell size replaces the one that came from the panel.
    FieldManager::Instance().initPositions({990.0f, 1500.0f});
    local.board().InitBalls();
    // The start height follows the place in the list, not the row: this ball is the first of its
    // column, so it begins one cell above the top row, at 1450 + 100.
    const BallList column = local.panel().spawnColumn(0, 14);
    ASSERT_EQ(column.size(), 1u);
    EXPECT_NEAR(column[0]->rect()->width(), 100.0f, 1e-3f);
    EXPECT_NEAR(column[0]->rect()->height(), 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(column[0]->rect()->anchoredPosition().x, 45.0f);
    EXPECT_FLOAT_EQ(column[0]->rect()->anchoredPosition().y, 1450.0f + 100.0f);
}

TEST(BoardPanelTest, ShakesAndReturnsToWhereItWas) {
    LocalBoard local;
    local.start();
    engine::LayoutRect& rect = *local.panelObject().rect();
    // Read before the first shake; a position taken while the panel is displaced would be the
    // wrong one to compare with.
    const engine::Vec2 home = rect.anchoredPosition();
    local.panel().DoShake(0.7f, 100.0f);
    local.step(3);
    EXPECT_NE(rect.anchoredPosition(), home) << "the panel moves while it shakes";
    // A second shake in the middle of the first still ends where the panel belongs.
    local.panel().DoShake(0.2f, 50.0f);
    // The first shake has 18 of its 21 frames left and the second lasts 6, so 30 frames outlast
    // both.
    local.step(30);
    EXPECT_EQ(rect.anchoredPosition(), home);
}

}  // namespace
