#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/random.hpp"
#include "flow/limit_manager.hpp"
#include "tests/board/game_board.hpp"
#include "tests/board/local_board.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

using board_test::checkerWith;
using board_test::GameBoard;

std::string colorClip(int color) {
    return AudioManager::Instance().soundsByColor.at(static_cast<std::size_t>(color))->name();
}

// A vertical pair of colour 1 at the bottom of column 4, thirteen balls above it.
BallInfoGrid pairInColumnFour() {
    return board_test::keepGoing(checkerWith({
        "    1      ",
        "    1      ",
    }));
}

TEST(ChainTest, APairInEasyScoresEightAndTheBallsAboveFall) {
    GameBoard game;
    game.load(pairInColumnFour());
    const int before = game.score();
    const ColoredBall* lower = game.grid()[4][0].get();
    const ColoredBall* above = game.grid()[4][2].get();
    const int remainingBefore = LimitManager::Instance().RemainingTime();

    game.tap(4, 0);
    EXPECT_EQ(game.score(), before + 8);
    EXPECT_EQ(LimitManager::Instance().RemainingTime(), remainingBefore)
        << "no time bonus outside Time mode";
    EXPECT_EQ(game.grid()[4][0].get(), above) << "the balls above moved down in the grid at once";
    EXPECT_EQ(above->currentY, 0);
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 2);
    EXPECT_TRUE(game.board().DeactivatedBalls().empty());
    EXPECT_EQ(game.board().DestroyedBallsStreams(), -1);
    EXPECT_EQ(game.board().LastTouchedBall(), lower);
    EXPECT_EQ(board_test::ballCount(game.grid()), 163);
    EXPECT_FALSE(game.gameOver());

    game.step();  // sounds play one frame after they are asked for
    EXPECT_EQ(game.soundsOfLastFrame(), std::vector<std::string>{colorClip(1)});
}

TEST(ChainTest, FrameByFrameAfterATap) {
    GameBoard game;
    game.load(pairInColumnFour());
    const FieldManager& field = FieldManager::Instance();
    ColoredBall* removed = game.grid()[4][0].get();
    ColoredBall* falling = game.grid()[4][14].get();
    const int previousGrids = static_cast<int>(game.board().PreviousBall().size());

    // Frame 0: the removal is complete in the grid; the lock and the fall task are taken.
    game.tap(4, 0);
    const std::int64_t tapFrame = game.game().frame();
    EXPECT_EQ(game.board().Touchable(), 1);
    EXPECT_TRUE(game.board().BallFalling());
    EXPECT_EQ(static_cast<int>(game.board().PreviousBall().size()), previousGrids + 1);
    EXPECT_FLOAT_EQ(removed->rect()->localScale().x, 0.94f);
    EXPECT_FALSE(removed->button()->interactable());
    EXPECT_TRUE(removed->image_color_->enabled());
    const auto* effect = removed->gameObject()->getComponentInChildren<engine::ParticleEffect>();
    ASSERT_NE(effect, nullptr) << "a removal effect plays on the removed ball";
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(falling->currentY, 12);
    EXPECT_FALSE(falling->beingTranslated) << "the falls start in the next frame";

    // Frame 1: the removal's unit is given back and each of the 13 falls takes one.
    game.step();
    EXPECT_EQ(game.board().Touchable(), 13);
    EXPECT_TRUE(falling->beingTranslated);
    EXPECT_FALSE(falling->touchable_);
    EXPECT_FLOAT_EQ(removed->rect()->localScale().x, 0.88f);

    // Frames 2 to 6: still falling.
    game.step(5);
    EXPECT_EQ(game.board().Touchable(), 13);
    // Frame 7: 0.2 s after the falls began, they complete.
    game.step();
    EXPECT_EQ(game.board().Touchable(), 0);
    EXPECT_TRUE(game.board().BallFalling()) << "cleared at the next check of the fall task";
    EXPECT_TRUE(falling->touchable_);
    EXPECT_FLOAT_EQ(falling->rect()->anchoredPosition().y, std::floor(field.Positions()[4][12].y));
    // Frame 8: nothing falls any more.
    game.step();
    EXPECT_FALSE(game.board().BallFalling());

    // Frame 9: the tenth and last shrink; frame 10: the removed balls disappear.
    game.step();
    EXPECT_NEAR(removed->rect()->localScale().x, 0.4f, 1e-5f);
    EXPECT_TRUE(removed->image_color_->enabled());
    game.step();
    EXPECT_FALSE(removed->image_color_->enabled());
    EXPECT_TRUE(removed->gameObject()->activeSelf());
    // Frame 70, two seconds later: the removed ball's object is off, free for the pool.
    game.step(59);
    EXPECT_TRUE(removed->gameObject()->activeSelf());
    game.step();
    EXPECT_EQ(game.game().frame(), tapFrame + 70);
    EXPECT_FALSE(removed->gameObject()->activeSelf());
}

TEST(ChainTest, TapsAreDroppedWhileTheBoardIsLocked) {
    GameBoard game;
    game.load(pairInColumnFour());
    ColoredBallManager& board = game.board();
    const ColoredBall* lastBefore = board.LastTouchedBall();
    const auto rowsBefore = game.rows();
    const int scoreBefore = game.score();
    auto expectNothingHappened = [&](const char* why) {
        EXPECT_EQ(game.score(), scoreBefore) << why;
        EXPECT_EQ(game.rows(), rowsBefore) << why;
        EXPECT_EQ(board.LastTouchedBall(), lastBefore) << why;
        game.step();
        EXPECT_TRUE(game.soundsOfLastFrame().empty()) << why;
    };

    ColoredBall* ball = game.grid()[4][0].get();
    ball->touchable_ = false;
    game.tap(4, 0);
    expectNothingHappened("the ball is still dropping into place");
    ball->touchable_ = true;

    board.addTouch();
    game.tap(4, 0);
    expectNothingHappened("touch counter at 1");
    board.decTouch();
    board.decTouch();
    game.tap(4, 0);
    expectNothingHappened("touch counter at -1");
    board.addTouch();

    game.tap(4, 0);
    EXPECT_EQ(game.score(), scoreBefore + 8) << "accepted again once the counter is 0";
}

TEST(ChainTest, ATapIsDroppedWhileTheFallTaskStillRuns) {
    GameBoard game;
    game.load(checkerWith({
        "    1 3    ",
        "    1 3    ",
    }));
    game.tap(4, 0);
    // Run to the frame in which the falls have completed but the fall task has not yet seen it.
    ASSERT_TRUE(game.game().stepUntil([&] { return game.board().Touchable() == 0; }, 30));
    ASSERT_TRUE(game.board().BallFalling());
    const int score = game.score();
    game.tap(6, 0);
    EXPECT_EQ(game.score(), score) << "the tap came while a fall was still flagged";
    ASSERT_TRUE(game.idle());
    game.tap(6, 0);
    EXPECT_EQ(game.score(), score + 8);
}

TEST(ChainTest, ALoneBallAndACornerPairAreNoGroup) {
    GameBoard game;
    game.load(checkerWith({
        "   1       ",
        "    1      ",
    }));
    const int score = game.score();
    const auto rows = game.rows();
    game.tap(4, 0);
    EXPECT_EQ(game.score(), score);
    EXPECT_EQ(game.rows(), rows);
    EXPECT_EQ(game.board().Touchable(), 0);
    EXPECT_FALSE(game.board().BallFalling());
    EXPECT_TRUE(game.board().DeactivatedBalls().empty());
    EXPECT_EQ(game.board().DestroyedBallsStreams(), -1);
    game.step();
    // Only the soft sound of a lone ball answers the tap.
    EXPECT_EQ(game.soundsOfLastFrame(), std::vector<std::string>{"bump"});

    game.tap(3, 1);
    EXPECT_EQ(game.score(), score);
}

TEST(ChainTest, AnLShapedGroupWithABlockIsRemovedOnceEachBall) {
    GameBoard game;
    // Eight balls of colour 1: an L whose corner is a 2 by 2 block, so that (1, 1) is reached
    // from (0, 1) and from (1, 0).
    game.load(checkerWith({
        "1          ",
        "1          ",
        "11         ",
        "1111       ",
    }));
    game.tap(0, 3);
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 8);
    EXPECT_EQ(game.score(), 8 * 8 * 2);
    EXPECT_EQ(board_test::ballCount(game.grid()), 165 - 8);
    // Column 0 lost four balls; the eleven above fell onto rows 0 to 10.
    for (int y = 0; y < 11; ++y) {
        EXPECT_NE(game.grid()[0][static_cast<std::size_t>(y)].get(), nullptr) << y;
    }
    EXPECT_EQ(game.grid()[0][11].get(), nullptr);
    EXPECT_EQ(game.grid()[1][13].get(), nullptr);
    EXPECT_NE(game.grid()[1][12].get(), nullptr);
}

struct GroupCase {
    GameMode mode;
    int size;
    int score;
    int timeBonus;  // Time mode only
};

class GroupScoreTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupScoreTest, ScoresAndTimeBonusOfAVerticalGroup) {
    const GroupCase c = GetParam();
    GameBoard game(c.mode);
    std::vector<std::string> marks(static_cast<std::size_t>(c.size), "1          ");
    game.load(checkerWith(marks));
    // No tick may fall between the two readings.
    LimitManager::Instance().StopCountdown();
    const int score = game.score();
    const int remaining = LimitManager::Instance().RemainingTime();
    game.tap(0, 0);
    EXPECT_EQ(game.score() - score, c.score);
    EXPECT_EQ(LimitManager::Instance().RemainingTime() - remaining, c.timeBonus);
}

INSTANTIATE_TEST_SUITE_P(Table, GroupScoreTest,
                         ::testing::Values(GroupCase{GameMode::GameMode_Easy, 2, 8, 0},
                                           GroupCase{GameMode::GameMode_Normal, 3, 27, 0},
                                           GroupCase{GameMode::GameMode_Hard, 10, 400, 0},
                                           GroupCase{GameMode::GameMode_Time, 10, 200, 3},
                                           GroupCase{GameMode::GameMode_Time, 4, 32, 0},
                                           GroupCase{GameMode::GameMode_Time, 5, 50, 1}));

TEST(ChainTest, RemovingTopBallsMovesNothingAndFallsForOneFrame) {
    GameBoard game;
    std::vector<std::string> marks(15, "           ");
    marks[0] = "    11     ";
    game.load(checkerWith(marks));
    game.tap(4, 14);
    EXPECT_EQ(game.board().Touchable(), 1);
    EXPECT_TRUE(game.board().BallFalling());
    game.step();
    EXPECT_EQ(game.board().Touchable(), 0);
    EXPECT_FALSE(game.board().BallFalling());
}

TEST(ChainTest, NoMoveLeftEndsTheGameInTheFrameOfTheTap) {
    GameBoard game;
    // Only the pair of colour 1 touches; after it, nothing does.
    game.load(board_test::gridFromRows({
        "1..........",
        "1..........",
        "02020202020",
    }));
    const ColoredBall* removed = game.grid()[0][1].get();
    EXPECT_FALSE(game.gameOver());
    game.tap(0, 1);
    EXPECT_TRUE(game.gameOver());
    EXPECT_FLOAT_EQ(removed->rect()->localScale().x, 0.94f) << "while it is still shrinking";
}

TEST(ChainTest, AnEmptiedColumnDefersTheCheckUntilTheNewColumnIsIn) {
    GameBoard game;
    game.load(board_test::gridFromRows({
        "1..........",
        "1..........",
    }));
    game.tap(0, 0);
    EXPECT_FALSE(game.gameOver()) << "the board is empty, but the check waits for the push";
    EXPECT_EQ(board_test::ballCount(game.grid()), 0);

    // Pick the random colours of the new column: a seed whose 15 draws hold no two equal
    // neighbours gives a column without a move, so the check of frame 2 ends the game.
    game.step();
    std::uint64_t seed = 1;
    for (; seed < 100000; ++seed) {
        engine::Random::seed(seed);
        int last = -1;
        bool pair = false;
        for (int i = 0; i < 15; ++i) {
            const int c = engine::Random::range(0, 4);
            pair = pair || c == last;
            last = c;
        }
        if (!pair) {
            break;
        }
    }
    ASSERT_LT(seed, 100000u);
    engine::Random::seed(seed);
    EXPECT_FALSE(game.gameOver());
    game.step();  // frame 2
    EXPECT_EQ(board_test::ballCount(game.grid()), 15);
    EXPECT_TRUE(game.gameOver());
}

// A game ended another way (the L key, the countdown) is not ended again by the board's own
// check, which the push of its last removal would run: the game-over path is not idempotent
// (a second game-over screen would go onto the stack above the first).
TEST(ChainTest, TheCheckOfABoardWhoseGameIsOverEndsNothingMore) {
    GameBoard game;
    game.load(board_test::checkerWith({}));
    game.game().press(engine::Key::L);
    game.step(20);
    ASSERT_TRUE(game.gameOver());
    auto overs = [] {
        const auto& stack = ScreenStackController::getInstance().Screens();
        return std::count(stack.begin(), stack.end(), EnumScreen::GAME_OVER);
    };
    ASSERT_EQ(overs(), 1);
    // No two balls of one colour touch: the check finds the game over, and leaves it at that.
    EXPECT_TRUE(game.board().endDeterminization());
    game.step();
    EXPECT_EQ(overs(), 1);
}

}  // namespace
