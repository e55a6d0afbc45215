// The undo item on the real scene: it takes back the newest removal of the game (the board with
// any new columns its push brought, the score, the seconds it added and the item it used), one
// removal per undo item, only once the board rests, and never a removal from before the game it
// is in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "common/game_enums.hpp"
#include "core/grid.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_info.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "tests/support/audio_events.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;

// Fourteen rows of four colours in which no two side neighbours match, with moves made by
// `pairs`: each sets a cell to the colour of its left neighbour. Column 10 may be cut short to
// `lastColumnHeight` balls.
BallInfoGrid handMade(const std::vector<std::pair<int, int>>& pairs, int lastColumnHeight = 14) {
    BallInfoGrid grid{};
    for (int x = 0; x < kBoardColumns; ++x) {
        const int height = x == kBoardColumns - 1 ? lastColumnHeight : 14;
        for (int y = 0; y < height; ++y) {
            grid[x][y] = BallInfo{(x + 2 * y) % 4};
        }
    }
    for (const auto& [x, y] : pairs) {
        grid[x][y] = grid[x - 1][y];
    }
    return grid;
}

void spawn(GameFixture& game, const BallInfoGrid& grid) {
    ColoredBallManager::Instance().InitBalls();
    MiddlePanelManager::Instance().RudeSpawn(grid);
    ASSERT_TRUE(game.waitUntilBoardIdle());
}

core::Board colours() {
    return ColoredBallManager::Instance().boardColours();
}

std::int32_t held(ItemType kind) {
    return GuardedPrefs::GetInt(BoostItem::CountKey(kind), 0);
}

std::int32_t score() {
    return ScoreManager::Instance().Score();
}

const std::string kUndo = paths::itemButton(ItemType::Undo);

TEST(Undo, AGroupComesBackWithItsScoreOnlyOnceTheBoardRests) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    spawn(game, handMade({{1, 0}, {5, 5}}));
    const core::Board before = colours();
    EXPECT_EQ(held(ItemType::Undo), 3);
    EXPECT_EQ(game.label(kUndo + "/Name"), "되돌리기");

    ASSERT_TRUE(game.tapBall(1, 0));
    const core::Board after = colours();
    ASSERT_NE(after, before);
    ASSERT_GT(score(), 0);
    // The frame after the tap the balls above still fall: refused, nothing spent.
    game.tap(kUndo);
    EXPECT_EQ(colours(), after);
    EXPECT_EQ(held(ItemType::Undo), 3);

    ASSERT_TRUE(game.waitUntilBoardIdle());
    game.tap(kUndo);
    EXPECT_EQ(colours(), before);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(game.label(paths::kScoreLabel), "Score: 0");
    EXPECT_EQ(held(ItemType::Undo), 2);
    EXPECT_EQ(game.label(kUndo + "/Count"), "2");
    EXPECT_EQ(GameModeManager::Instance().TakeBacks(), 0U);
    // In that frame already every ball is back on its cell: the board never shows empty.
    const FieldManager& field = FieldManager::Instance();
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < 14; ++y) {
            const ColoredBall* ball = game.ballAt(x, y);
            ASSERT_NE(ball, nullptr);
            const engine::Vec2 cell = field.Positions()[x][y];
            EXPECT_FLOAT_EQ(ball->rect()->anchoredPosition().x, cell.x);
            EXPECT_FLOAT_EQ(ball->rect()->anchoredPosition().y, std::floor(cell.y));
        }
    }
    // Their drops hold taps for their 0.2 seconds: no second undo meanwhile, and none left to
    // take back after.
    game.step();
    EXPECT_TRUE(ColoredBallManager::Instance().BallsMoving());
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(game.boardFaults(), std::vector<std::string>{});
    game.tap(kUndo);
    EXPECT_EQ(held(ItemType::Undo), 2);
    // The board plays on: the same group again scores the same.
    ASSERT_TRUE(game.tapBall(1, 0));
    EXPECT_GT(score(), 0);
}

TEST(Undo, RemovalsComeBackNewestFirstAsFarAsTheGameGoesBack) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    spawn(game, handMade({{1, 0}, {5, 5}, {9, 9}}));
    const core::Board first = colours();
    ASSERT_TRUE(game.tapBall(1, 0));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    const core::Board second = colours();
    const std::int32_t between = score();
    ASSERT_TRUE(game.tapBall(5, 5));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(GameModeManager::Instance().TakeBacks(), 2U);

    game.tap(kUndo);
    EXPECT_EQ(colours(), second);
    EXPECT_EQ(score(), between);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    game.tap(kUndo);
    EXPECT_EQ(colours(), first);
    EXPECT_EQ(score(), 0);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(held(ItemType::Undo), 1);
    // Nothing of this game is left: the last undo item stays.
    game.tap(kUndo);
    EXPECT_EQ(held(ItemType::Undo), 1);
    EXPECT_EQ(colours(), first);
}

TEST(Undo, TheNewColumnOfAPushGoesWithTheRemovalThatEmptiedAColumn) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    // Column 10 holds two balls of one colour, the bottom one a pair with it.
    BallInfoGrid grid = handMade({}, 2);
    grid[10][1] = grid[10][0];
    spawn(game, grid);
    const core::Board before = colours();
    ASSERT_TRUE(game.tapBall(10, 0));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    // The columns slid right and a new full one came in at the left.
    const core::Board pushed = colours();
    ASSERT_NE(pushed.colour(0, 14), core::kEmpty);
    ASSERT_EQ(before.colour(0, 14), core::kEmpty);

    game.tap(kUndo);
    EXPECT_EQ(colours(), before);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(colours(), before);
    EXPECT_EQ(game.boardFaults(), std::vector<std::string>{});
    EXPECT_EQ(score(), 0);
}

TEST(Undo, ABombOrARowComesBackWithTheItemItUsed) {
    for (const ItemType kind : {ItemType::Bomb, ItemType::Horizontal}) {
        SCOPED_TRACE(static_cast<int>(kind));
        GameFixture game;
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        spawn(game, handMade({{1, 0}}));
        const core::Board before = colours();
        game.tap(paths::itemButton(kind));
        ASSERT_TRUE(game.tapBall(5, 5));
        EXPECT_EQ(held(kind), 2);
        ASSERT_TRUE(game.waitUntilBoardIdle());
        game.tap(kUndo);
        EXPECT_EQ(colours(), before);
        EXPECT_EQ(score(), 0);
        EXPECT_EQ(held(kind), 3);
        EXPECT_EQ(game.label(paths::itemButton(kind) + "/Count"), "3");
        EXPECT_EQ(held(ItemType::Undo), 2);
        ASSERT_TRUE(game.waitUntilBoardIdle());
        EXPECT_EQ(game.boardFaults(), std::vector<std::string>{});
    }
}

TEST(Undo, WhileAnItemIsArmedTheUndoButtonIsLockedAndTheKeyDoesNothing) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    spawn(game, handMade({{1, 0}, {5, 5}}));
    ASSERT_TRUE(game.tapBall(1, 0));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    const core::Board after = colours();
    game.tap(paths::itemButton(ItemType::Bomb));
    EXPECT_TRUE(GameModeManager::Instance().UndoButton()->IsLock());
    game.tap(kUndo);
    game.press(engine::Key::Undo);
    EXPECT_EQ(colours(), after);
    EXPECT_EQ(held(ItemType::Undo), 3);
    // Disarmed, the key takes the removal back as the button does.
    game.tap(paths::itemButton(ItemType::Bomb));
    game.press(engine::Key::Undo);
    EXPECT_NE(colours(), after);
    EXPECT_EQ(held(ItemType::Undo), 2);
}

TEST(Undo, TheSecondsARemovalAddedGoAndTheCountdownRunsOn) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Time);
    spawn(game, handMade({{1, 0}}));
    LimitManager& limit = LimitManager::Instance();
    limit.RemainingTime(20);
    game.tap(paths::itemButton(ItemType::Bomb));
    ASSERT_TRUE(game.tapBall(5, 5));  // 25 balls
    const std::int32_t refilled = limit.RemainingTime();
    ASSERT_GT(refilled, 20);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    const std::int32_t now = limit.RemainingTime();
    game.tap(kUndo);
    EXPECT_EQ(limit.RemainingTime(), now - (refilled - 20));
    EXPECT_EQ(game.label(paths::kTimeLabel), LimitManager::TimeLabelText(now - (refilled - 20)));
    EXPECT_TRUE(limit.IsCounting());
    EXPECT_EQ(score(), 0);
}

TEST(Undo, NothingIsTakenBackOnThePauseOrGameOverScreenNorBeforeTheFirstRemoval) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    spawn(game, handMade({{1, 0}, {5, 5}}));
    const std::int64_t from = game.frame();
    game.tap(kUndo);
    EXPECT_EQ(held(ItemType::Undo), 3);
    game.step();  // sounds start the frame after
    const std::vector<std::string> clips =
        test_support::clipsPlayed(game.audio(), engine::HeadlessAudioDevice::Kind::OneShot, from);
    EXPECT_EQ(std::count(clips.begin(), clips.end(), "bump"), 1) << testing::PrintToString(clips);
    ASSERT_TRUE(game.tapBall(1, 0));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    const core::Board after = colours();

    game.press(engine::Key::Escape);  // paused
    ASSERT_EQ(ScreenStackController::getInstance().getScreenHead(), EnumScreen::GAME_PAUSE);
    game.press(engine::Key::Undo);
    EXPECT_FALSE(GameModeManager::Instance().TakeBackRemoval());
    EXPECT_EQ(colours(), after);
    game.press(engine::Key::Escape);
    game.step(2);
    game.press(engine::Key::L);  // game over
    game.press(engine::Key::Undo);
    EXPECT_FALSE(GameModeManager::Instance().TakeBackRemoval());
    EXPECT_EQ(colours(), after);
    EXPECT_EQ(held(ItemType::Undo), 3);
}

TEST(Undo, NoneHeldOffersTenForAnAdvertisementAsTheOtherItemsDo) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    GuardedPrefs::SetInt(BoostItem::CountKey(ItemType::Undo), 0);
    GameModeManager::Instance().UndoButton()->UpdateItem();
    EXPECT_TRUE(game.shown(kUndo + "/Buy"));
    game.tap(kUndo);
    EXPECT_TRUE(DialogWindowManager::Instance->IsShowDialog());
}

TEST(Undo, TheCountGoesWithASavedGameWhichTakesBackOnlyWhatIsPlayedAfter) {
    engine::MemoryPrefStore store;
    core::Board left;
    {
        GameFixture game({.store = &store});
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        spawn(game, handMade({{1, 0}, {5, 5}}));
        ASSERT_TRUE(game.tapBall(1, 0));
        ASSERT_TRUE(game.waitUntilBoardIdle());
        game.tap(kUndo);
        ASSERT_TRUE(game.waitUntilBoardIdle());
        ASSERT_TRUE(game.tapBall(5, 5));
        ASSERT_TRUE(game.waitUntilBoardIdle());
        left = colours();
        game.tap(paths::kPauseButton);
        game.step(14);
        game.tap(paths::kPauseLeave);
        game.step(12);
        game.quit();
    }
    GameFixture game({.store = &store});
    game.start();
    game.tap(paths::kContinueButton);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(colours(), left);
    EXPECT_EQ(held(ItemType::Undo), 2);
    EXPECT_EQ(game.label(kUndo + "/Count"), "2");
    // The removal before leaving is not of this game any more.
    game.tap(kUndo);
    EXPECT_EQ(colours(), left);
    EXPECT_EQ(held(ItemType::Undo), 2);
    const auto group = game.findGroup();
    ASSERT_FALSE(group.empty());
    ASSERT_TRUE(game.tapBall(group[0].first, group[0].second));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    game.tap(kUndo);
    EXPECT_EQ(colours(), left);
    EXPECT_EQ(held(ItemType::Undo), 1);
}

TEST(Undo, AtMostTheLastTwentyRemovalsComeBack) {
    GameFixture game({.seed = 5});
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    int removals = 0;
    for (; removals < 24; ++removals) {
        const auto group = game.findGroup();
        if (group.empty() || ColoredBallManager::Instance().GameOver()) {
            break;
        }
        ASSERT_TRUE(game.tapBall(group[0].first, group[0].second));
        ASSERT_TRUE(game.waitUntilBoardIdle());
    }
    ASSERT_GT(removals, ColoredBallManager::STACK_SIZE) << "the seed's game ends too soon";
    EXPECT_EQ(GameModeManager::Instance().TakeBacks(),
              static_cast<std::size_t>(ColoredBallManager::STACK_SIZE));
    GuardedPrefs::SetInt(BoostItem::CountKey(ItemType::Undo), 30);
    for (int i = 0; i < ColoredBallManager::STACK_SIZE; ++i) {
        ASSERT_TRUE(GameModeManager::Instance().TakeBackRemoval()) << i;
        ASSERT_TRUE(game.waitUntilBoardIdle());
    }
    EXPECT_FALSE(GameModeManager::Instance().TakeBackRemoval());
    EXPECT_EQ(game.boardFaults(), std::vector<std::string>{});
}

}  // namespace
