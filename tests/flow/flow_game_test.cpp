// The game flow on the real game scene: the countdown against the screens and dialogs, the ends
// of a game by every path, best scores, the items of a new game, and the saved game across
// restarts of the program on the real store.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "common/dialog_data.hpp"
#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_controller.hpp"
#include "persistence/save_data.hpp"
#include "scene/scene_paths.hpp"
#include "tests/persistence/test_support.hpp"
#include "tests/scene/game_fixture.hpp"
#include "tests/support/scripted_ad_network.hpp"
#include "ui/confirm_window.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using engine::HeadlessAudioDevice;
using game_test::GameFixture;

// Frames of the slide that opens the pause and game-over panels.
constexpr int kPopOutFrames = 14;
// Frames a test steps after tapping a control that leaves for the menu, before it looks at the
// menu or quits.
constexpr int kFadeOutFrames = 11;

// A fresh copy of the open screens, lowest first, so `back()` is the screen on top. The menu
// counts as no screen: after going back to it the list is empty.
std::vector<EnumScreen> screens() {
    return ScreenStackController::getInstance().Screens();
}

LimitManager& limit() {
    return LimitManager::Instance();
}

// Counts the "ui_show" sounds played so far. Tests take the number before and after a stretch of
// frames; an unchanged number means no panel was opened a second time, which the list of screens
// alone might not show.
int showSounds(GameFixture& game) {
    const auto& events = game.audio().events();
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const auto& e) {
        return e.kind == HeadlessAudioDevice::Kind::OneShot && e.clip == "ui_show";
    }));
}

// Lists the board column by column, so cell (x, y) stands at index x * kBoardRows + y. An empty
// cell gives -1 instead of being skipped; two lists are therefore equal only if every colour is in
// the same place.
std::vector<int> boardColours(const GameFixture& game) {
    std::vector<int> colours;
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            const ColoredBall* ball = game.ballAt(x, y);
            colours.push_back(ball != nullptr ? ball->colorNumber : -1);
        }
    }
    return colours;
}

// Starts a Time game and returns the frame of the tap that started it.
std::int64_t startTimeGame(GameFixture& game) {
    // Button 3 is the Time mode; the tests read the mode type back as TimeAttack.
    game.tap(paths::modeButton(3));
    // Read before the wait for the board, because the countdown runs from the tap. Ticks then fall
    // at started + 30, started + 60 and so on, however long the balls take to settle.
    const std::int64_t started = game.frame();
    EXPECT_TRUE(game.waitUntilBoardIdle());
    return started;
}

// A board whose only move is the pair at the bottom of the first two columns; removing it
// leaves no move.
void spawnOnePairBoard() {
    BallInfoGrid grid{};
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            // Neighbours in a row differ by 1 and neighbours in a column by 2, modulo 4, so this
            // pattern alone holds no two equal balls side by side.
            grid[x][y] = BallInfo{(x + 2 * y) % 4};
        }
    }
    // The pattern gives this cell 1; with 0 it matches (0, 0). Its other neighbours are (2, 0)
    // with 2 and (1, 1) with 3, so the group is exactly two balls.
    grid[1][0] = BallInfo{0};
    ColoredBallManager::Instance().InitBalls();
    MiddlePanelManager::Instance().RudeSpawn(grid);
}

// Steps through the whole slide so that the caller can tap the panel's buttons next.
void openPause(GameFixture& game) {
    game.tap(paths::kPauseButton);
    game.step(kPopOutFrames);
}

// Taps a control that leads to the menu and waits out the fade. The ASSERT returns from this
// helper only: if the menu is missing, the failure is recorded but the calling test goes on.
void backToMenu(GameFixture& game, std::string_view control) {
    game.tap(control);
    game.step(kFadeOutFrames);
    ASSERT_TRUE(game.shown(paths::kMenu));
}

// Runs two modes in one process, Hard and then Time, so that the second start has to replace what
// the first one set: the mode type, the label, the number of colours and the hidden time label.
TEST(FlowGame, StartingAModeSetsItsLabelTypeAndTimeLabel) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Hard);
    // The default of -1 tells a missing key from a stored mode, since mode numbers start at 0 with
    // Easy.
    EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", -1), 2);
    EXPECT_EQ(game.label(paths::kModeLabel), "어려운 난이도");
    EXPECT_EQ(GameModeManager::Instance().GetCurrentGameModeType(),
              GameModeType::GameModeType_Normal);
    EXPECT_EQ(ColoredBallManager::Instance().BallColorCount(), 6);
    EXPECT_FALSE(game.shown(paths::kTimeLabel));
    EXPECT_FALSE(limit().IsCounting());
    EXPECT_EQ(game.label(paths::itemButton(ItemType::Bomb)), "3");
    EXPECT_EQ(game.label(paths::itemButton(ItemType::Horizontal)), "3");

    openPause(game);
    backToMenu(game, paths::kPauseLeave);
    const std::int64_t started = startTimeGame(game);
    EXPECT_EQ(GameModeManager::Instance().GetCurrentGameModeType(),
              GameModeType::GameModeType_TimeAttack);
    EXPECT_EQ(game.label(paths::kModeLabel), "시간 모드");
    EXPECT_EQ(ColoredBallManager::Instance().BallColorCount(), 4);
    EXPECT_TRUE(game.shown(paths::kTimeLabel));
    EXPECT_EQ(game.label(paths::kTimeLabel), "Time : 30");
    // One second is 30 frames, so the first tick is due exactly here.
    game.runner().runUntilFrame(started + 30);
    EXPECT_EQ(game.label(paths::kTimeLabel), "Time : 29");
}

TEST(FlowGame, TheCountdownEndsTheGameAtZeroAndStops) {
    GameFixture game;
    game.start();
    const std::int64_t started = startTimeGame(game);
    // With an argument this sets the seconds left; without one it reads them. Two seconds put the
    // end at started + 60: 2 becomes 1 at the first tick and 0 at the second.
    limit().RemainingTime(2);
    game.runner().runUntilFrame(started + 30);
    EXPECT_EQ(game.label(paths::kTimeLabel), "Time : 1");
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});

    game.runner().runUntilFrame(started + 60);
    EXPECT_EQ(game.label(paths::kTimeLabel), "Time : 0");
    EXPECT_EQ(screens(), (std::vector<EnumScreen>{EnumScreen::GAME, EnumScreen::GAME_OVER}));
    EXPECT_FALSE(limit().IsCounting());
    EXPECT_FALSE(game.shown(paths::kTimeWarning));

    // Taken after the game-over panel has opened, so its own sound is already counted. The 150
    // frames that follow are five more seconds, in which a countdown still running would go below
    // zero or open the panel again.
    const int shows = showSounds(game);
    game.step(150);
    EXPECT_EQ(limit().RemainingTime(), 0);
    EXPECT_EQ(screens().size(), 2u);
    EXPECT_EQ(showSounds(game), shows);
}

TEST(FlowGame, TheCountdownHoldsWhileADialogIsOpen) {
    GameFixture game;
    game.start();
    const std::int64_t started = startTimeGame(game);
    game.runner().runUntilFrame(started + 30);
    ASSERT_EQ(limit().RemainingTime(), 29);

    DialogData data;
    data.type_ = DialogType::ok;
    data.ok_ = "확인";
    data.notice_ = "잠시 멈춤";
    // Starts as `none`, so the `ok` expected later can only come from the callback.
    DialogValue answer = DialogValue::none;
    DialogWindowManager::Instance->ShowDialog(data, [&answer](DialogValue v) { answer = v; });
    // The wait chosen before the dialog opened still ends with its tick; then the count holds.
    game.runner().runUntilFrame(started + 60);
    EXPECT_EQ(limit().RemainingTime(), 28);
    // More than six seconds of frames, enough for several ticks if the dialog did not hold the
    // count.
    game.step(200);
    EXPECT_EQ(limit().RemainingTime(), 28);

    DialogWindowManager& dialogs = *DialogWindowManager::Instance;
    // Stops the test here if there is no window, since the next line takes the first one by index.
    ASSERT_EQ(dialogs.active_windows_.size(), 1u);
    dialogs.active_windows_[0]->getComponent<ConfirmWindow>()->Ok();
    EXPECT_EQ(answer, DialogValue::ok);
    const std::int64_t closed = game.frame();
    // The next frame chooses the one-second wait again.
    game.runner().runUntilFrame(closed + 30);
    EXPECT_EQ(limit().RemainingTime(), 28);
    // The wait is chosen at closed + 1 and lasts 30 frames, which puts the tick at closed + 31,
    // one frame later than a plain count from the click would give.
    game.runner().runUntilFrame(closed + 31);
    EXPECT_EQ(limit().RemainingTime(), 27);
}

// Each case ends a Time game by a path other than the clock, then lets more than a full countdown
// pass to see that nothing of it is left running.
TEST(FlowGame, EveryOtherEndOfATimeGameStopsItsCountdown) {
    struct Case {
        const char* how;
        void (*end)(GameFixture&);
    };
    // The cases are captureless lambdas, which convert to the plain function pointer in `Case`. An
    // ASSERT inside one leaves only that lambda; the checks in the loop below still run.
    const Case cases[] = {
        {"L key", [](GameFixture& g) { g.press(engine::Key::L); }},
        {"give up",
         [](GameFixture& g) {
             openPause(g);
             g.tap(paths::kPauseGiveUp);
         }},
        {"no move left",
         [](GameFixture& g) {
             spawnOnePairBoard();
             ASSERT_TRUE(g.waitUntilBoardIdle());
             ASSERT_TRUE(g.tapBall(0, 0));
         }},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that a countdown left over from one cannot affect the
        // next.
        GameFixture game;
        game.start();
        startTimeGame(game);
        c.end(game);
        EXPECT_EQ(screens().back(), EnumScreen::GAME_OVER) << c.how;
        EXPECT_FALSE(limit().IsCounting()) << c.how;
        const std::int32_t left = limit().RemainingTime();
        const int shows = showSounds(game);
        // 31 seconds, one more than a whole countdown. Even one started afresh at 30 would reach
        // zero within this time and show up in the seconds left or in the sounds.
        game.step(30 * 31);
        EXPECT_EQ(limit().RemainingTime(), left) << c.how;
        EXPECT_EQ(showSounds(game), shows) << c.how;
    }
}

TEST(FlowGame, ARestartRunsOneCountdownFromThirty) {
    GameFixture game;
    game.start();
    startTimeGame(game);
    // One and a half seconds, so the restart does not fall on a whole number of seconds counted
    // from here. A tick left over from the first countdown would then tend to come between those
    // of the new one.
    game.step(45);
    openPause(game);
    game.tap(paths::kPauseRestart);
    const std::int64_t restarted = game.frame();
    EXPECT_EQ(game.label(paths::kTimeLabel), "Time : 30");
    game.runner().runUntilFrame(restarted + 29);
    EXPECT_EQ(limit().RemainingTime(), 30);
    game.runner().runUntilFrame(restarted + 30);
    EXPECT_EQ(limit().RemainingTime(), 29);
    // Three seconds after the restart exactly three ticks have passed, 30 to 27. Two countdowns
    // running side by side would have taken off more.
    game.runner().runUntilFrame(restarted + 90);
    EXPECT_EQ(limit().RemainingTime(), 27);
}

// Plays over three seconds before the end, so that "Time : 30" after the continue means a new
// countdown and not the time that was left.
TEST(FlowGame, AContinueAfterAnAdvertisementStartsThirtySecondsAgainWithTheScore) {
    GameFixture game;
    game.start();
    startTimeGame(game);
    ScoreManager::Instance().SetValue(420);
    game.step(100);
    game.press(engine::Key::L);
    game.step(kPopOutFrames);

    // Called directly, so the test covers what the continue does to the game and not the showing
    // of an advertisement.
    GameModeManager::Instance().AdContinueGame();
    const std::int64_t continued = game.frame();
    EXPECT_EQ(screens().back(), EnumScreen::GAME);
    EXPECT_FALSE(game.shown(paths::kGameOver));
    EXPECT_EQ(game.label(paths::kScoreLabel), "Score: 420");
    EXPECT_EQ(game.label(paths::kTimeLabel), "Time : 30");
    ASSERT_TRUE(game.waitUntilBoardIdle());
    // Counted from the continue itself and not from the idle board: two ticks in 60 frames, 30 to
    // 28.
    game.runner().runUntilFrame(continued + 60);
    EXPECT_EQ(limit().RemainingTime(), 28);
    // Items are kept.
    EXPECT_EQ(game.label(paths::itemButton(ItemType::Bomb)), "3");
}

TEST(FlowGame, LeavingTheGameScreenStopsTheCountdownAtOnce) {
    GameFixture game;
    game.start();
    startTimeGame(game);
    openPause(game);
    game.tap(paths::kPauseLeave);
    // Checked straight after the tap, with no frame stepped by the test, so the countdown may not
    // wait for the fade to the menu.
    EXPECT_FALSE(limit().IsCounting());
    const std::int32_t left = limit().RemainingTime();
    // Two seconds for a stray tick to appear. They also cover the fade, so the menu can be tapped
    // when the second game starts below.
    game.step(60);
    EXPECT_EQ(limit().RemainingTime(), left);

    // Back from the game-over screen likewise.
    startTimeGame(game);
    game.press(engine::Key::L);
    game.step(kPopOutFrames);
    game.press(engine::Key::Escape);
    EXPECT_TRUE(screens().empty());
    EXPECT_FALSE(limit().IsCounting());
}

TEST(FlowGame, BestScoresRiseOnlyOnAHigherScoreAndTheMenuGroupsTheirDigits) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    // Sets the score directly; what matters here is how it is recorded and shown, not how it is
    // earned.
    ScoreManager::Instance().SetValue(1234);
    game.press(engine::Key::L);
    EXPECT_EQ(game.label(paths::kGameOverScore), "Score: 1234");
    EXPECT_EQ(game.label(paths::kGameOverHighscore), "Highscore: 1234");
    // The best score is kept under the mode's name. The game-over panel shows it as plain digits,
    // while the menu groups them: 1234 becomes 1,234.
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 1234);
    game.step(kPopOutFrames);
    backToMenu(game, paths::kGameOverMenu);
    EXPECT_EQ(game.label(paths::bestScoreLabel(0)), "최고 점수\n1,234");

    // A lower score in the same mode: the panel shows 80 as the score of this game, while the best
    // score stays at 1234 in both the label and the store.
    game.startMode(GameMode::GameMode_Easy);
    ScoreManager::Instance().SetValue(80);
    game.press(engine::Key::L);
    EXPECT_EQ(game.label(paths::kGameOverScore), "Score: 80");
    EXPECT_EQ(game.label(paths::kGameOverHighscore), "Highscore: 1234");
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 1234);

    // Leaving through the pause screen records the score as well.
    game.step(kPopOutFrames);
    game.tap(paths::kGameOverRestart);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    ScoreManager::Instance().SetValue(5000);
    openPause(game);
    backToMenu(game, paths::kPauseLeave);
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 5000);
    EXPECT_EQ(game.label(paths::bestScoreLabel(0)), "최고 점수\n5,000");
}

TEST(FlowGame, ANewGameHandsOutThreeOfEachItemAgain) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    game.tap(paths::itemButton(ItemType::Bomb));
    // The item is spent on the board and not by tapping its button, so the count is read only
    // after this tap and the settling of the board: 3 becomes 2.
    ASSERT_TRUE(game.tapBall(5, 5));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(game.label(paths::itemButton(ItemType::Bomb)), "2");
    // Puts the reward entry in place, so that its absence after the restart shows that the restart
    // removed it.
    GuardedPrefs::SetInt("AdWatchReward_Bomb", 1);

    openPause(game);
    game.tap(paths::kPauseRestart);
    EXPECT_EQ(game.label(paths::itemButton(ItemType::Bomb)), "3");
    // Asks the store itself whether the key exists, because a guarded read would need a default
    // for a missing value.
    EXPECT_FALSE(game.store().hasKey("AdWatchReward_Bomb"));
}

// A saved Normal game left in the store by an earlier run: the fixture's first game, left.
std::vector<int> leaveANormalGame(engine::PrefStore& store, std::string* scoreLabel) {
    GameFixture game({.store = &store});
    game.start();
    game.startMode(GameMode::GameMode_Normal);
    // One group is removed first, so that the saved board and score are those of a game in
    // progress and not of a fresh start.
    const auto group = game.findGroup();
    EXPECT_FALSE(group.empty());
    game.tapBall(group[0].first, group[0].second);
    EXPECT_TRUE(game.waitUntilBoardIdle());
    *scoreLabel = game.label(paths::kScoreLabel);
    // Read once the board is idle and before the pause panel opens, so the list describes the
    // resting board that a continued game must show again.
    std::vector<int> colours = boardColours(game);
    openPause(game);
    game.tap(paths::kPauseLeave);
    game.step(kFadeOutFrames);
    game.quit();
    return colours;
}

TEST(FlowGame, ASavedGameIsContinuedOnceAfterARestartOnTheRealStore) {
    test::TempDir dir;
    std::string score;
    std::vector<int> colours;
    {
        // The inner block destroys this store before another is opened on the same directory, so
        // the second run can know only what reached the disk.
        engine::SqlitePrefStore store(dir.path());
        colours = leaveANormalGame(store, &score);
    }
    engine::SqlitePrefStore store(dir.path());
    ASSERT_TRUE(store.persistent());
    ASSERT_TRUE(store.hasKey("SaveData"));
    GameFixture game({.seed = 7, .store = &store});
    game.start();
    EXPECT_TRUE(game.shown(paths::kContinuePanel));
    test_support::ScriptedAdNetwork& ads = test_support::ScriptedAdNetwork::install();
    // Makes an interstitial available, so that the continue shows one; the count of 1 also rules
    // out a second showing.
    ads.interstitialReady = true;

    game.tap(paths::kContinueButton);
    EXPECT_EQ(ads.interstitialShows, 1);
    // A guarded value takes up three keys: the value, its check and the key it was written with.
    // All three have to go, or the used save would leave traces behind.
    for (const char* key : {"SaveData", "SaveData_encryption_check", "SaveData_used_key"}) {
        EXPECT_FALSE(store.hasKey(key)) << key;
    }
    EXPECT_FALSE(SaveController::getInstance().HaveContinueGame());
    ASSERT_TRUE(game.waitUntilBoardIdle());
    // The colours and the score label come from the earlier run, so both have to be restored from
    // the save.
    EXPECT_EQ(boardColours(game), colours);
    EXPECT_EQ(game.label(paths::kScoreLabel), score);
    EXPECT_EQ(game.label(paths::kModeLabel), "보통 난이도");
    EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", -1), 1);

    // Back on the menu the panel is gone: the continued game was not saved again.
    game.press(engine::Key::L);
    game.step(kPopOutFrames);
    backToMenu(game, paths::kGameOverMenu);
    EXPECT_FALSE(game.shown(paths::kContinuePanel));
}

TEST(FlowGame, ContinuingAfterATimeGameHidesTheTimeLabel) {
    engine::MemoryPrefStore store;
    std::string score;
    leaveANormalGame(store, &score);
    GameFixture game({.store = &store});
    game.start();

    // A Time game first: the saved game stays offered.
    startTimeGame(game);
    // Ends the Time game through the game-over screen, which keeps the earlier save. Leaving it
    // through the pause screen deletes that save, as the next test shows.
    game.press(engine::Key::L);
    game.step(kPopOutFrames);
    backToMenu(game, paths::kGameOverMenu);
    EXPECT_TRUE(game.shown(paths::kContinuePanel));
    EXPECT_TRUE(store.hasKey("SaveData"));

    game.tap(paths::kContinueButton);
    // The Time game before this showed the label, so continuing a Normal game has to hide it and
    // not just leave it as it was.
    EXPECT_FALSE(game.shown(paths::kTimeLabel));
    EXPECT_FALSE(limit().IsCounting());
    EXPECT_EQ(GameModeManager::Instance().GetCurrentGameModeType(),
              GameModeType::GameModeType_Normal);
    EXPECT_EQ(game.label(paths::kScoreLabel), score);
}

TEST(FlowGame, LeavingATimeGameDeletesTheEarlierSaveAndSavesNothing) {
    engine::MemoryPrefStore store;
    std::string score;
    leaveANormalGame(store, &score);
    GameFixture game({.store = &store});
    game.start();
    // Makes sure the save is offered at first, so that the checks at the end show a deletion.
    ASSERT_TRUE(game.shown(paths::kContinuePanel));
    startTimeGame(game);
    openPause(game);
    backToMenu(game, paths::kPauseLeave);
    EXPECT_FALSE(store.hasKey("SaveData"));
    EXPECT_FALSE(store.hasKey("SaveData_encryption_check"));
    EXPECT_FALSE(game.shown(paths::kContinuePanel));
    EXPECT_FALSE(SaveController::getInstance().HaveContinueGame());
}

TEST(FlowGame, QuitSavesOnlyAGameOnScreenAndNeverReplacesAHeldSave) {
    struct Case {
        const char* where;
        GameMode mode;
        void (*reach)(GameFixture&);
        bool saved;
    };
    // Only the "game" and "pause" cases expect a save, and only for them is `mode` compared with
    // the decoded data. Easy in one and Hard in the other show that the stored level follows the
    // game played.
    const Case cases[] = {
        {"menu", GameMode::GameMode_Hard, [](GameFixture&) {}, false},
        {"game", GameMode::GameMode_Hard,
         [](GameFixture& g) { g.startMode(GameMode::GameMode_Hard); }, true},
        {"pause", GameMode::GameMode_Easy,
         [](GameFixture& g) {
             g.startMode(GameMode::GameMode_Easy);
             openPause(g);
         },
         true},
        {"game over", GameMode::GameMode_Hard,
         [](GameFixture& g) {
             g.startMode(GameMode::GameMode_Hard);
             g.press(engine::Key::L);
         },
         false},
        {"Time game", GameMode::GameMode_Time,
         [](GameFixture& g) { g.startMode(GameMode::GameMode_Time); }, false},
    };
    for (const Case& c : cases) {
        engine::MemoryPrefStore store;
        {
            // The store lives outside this block, so it can still be read after the fixture is
            // gone, as if by the next run.
            GameFixture game({.store = &store});
            game.start();
            c.reach(game);
            game.quit();
        }
        EXPECT_EQ(store.hasKey("SaveData"), c.saved) << c.where;
        if (c.saved) {
            const auto info = persistence::decodeSaveData(store.getString("SaveData"));
            ASSERT_TRUE(info.has_value()) << c.where;
            EXPECT_EQ(info->current_level_, static_cast<std::int32_t>(c.mode)) << c.where;
        }
    }

    // A new game played while an older saved game is held: quitting keeps the older one.
    engine::MemoryPrefStore store;
    std::string score;
    leaveANormalGame(store, &score);
    // Kept as the raw string, so the comparison at the end notices any rewrite, even one holding a
    // similar game.
    const std::string older = store.getString("SaveData");
    {
        GameFixture game({.store = &store});
        game.start();
        game.startMode(GameMode::GameMode_Hard);
        game.quit();
    }
    EXPECT_EQ(store.getString("SaveData"), older);
}

TEST(FlowGame, ANewGameKeepsTheSavedGameOfferedAfterItEnds) {
    engine::MemoryPrefStore store;
    std::string score;
    leaveANormalGame(store, &score);
    GameFixture game({.store = &store});
    game.start();
    // Easy differs from the saved Normal game, so the picture checked below shows which of the two
    // modes it follows: "mode_0" is Easy.
    game.startMode(GameMode::GameMode_Easy);
    game.press(engine::Key::L);
    game.step(kPopOutFrames);
    backToMenu(game, paths::kGameOverMenu);
    EXPECT_TRUE(game.shown(paths::kContinuePanel));
    // The picture is the mode of the game that returned to the menu last.
    EXPECT_EQ(game.get(paths::kContinuePicture).getComponent<engine::Image>()->picture()->name(),
              "mode_0");
    EXPECT_TRUE(SaveController::getInstance().HaveContinueGame());
}

}  // namespace
