#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "engine/audio.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_over_script.hpp"
#include "persistence/save_data.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "tests/ui/ui_scene.hpp"
#include "ui/confirm_window.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

// The screens on the real game scene: the back key through the game-flow controller's key check,
// the quit handler's saving rules, and a dialog answered by a tap.
namespace {

namespace paths = game_scene::paths;
using S = EnumScreen;
using Screens = std::vector<S>;

const Screens& screens() {
    return ScreenStackController::getInstance().Screens();
}

// Interface sounds (one-shots whose clip name is not a colour's) from `frame` on, with frames.
std::vector<std::pair<std::string, std::int64_t>> oneShotsFrom(game_test::GameFixture& game,
                                                               std::int64_t frame) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& e : game.audio().events()) {
        if (e.kind == engine::HeadlessAudioDevice::Kind::OneShot && e.frame >= frame) {
            out.emplace_back(e.clip, e.frame);
        }
    }
    return out;
}

TEST(ScreensInGame, BackPausesTheGameAndResumesIt) {
    game_test::GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    ASSERT_EQ(screens(), Screens{S::GAME});

    game.press(engine::Key::Escape);
    EXPECT_EQ(screens(), (Screens{S::GAME, S::GAME_PAUSE}));
    EXPECT_TRUE(game.shown(paths::kPause));
    EXPECT_EQ(ColoredBallManager::Instance().Touchable(), 1);

    game.press(engine::Key::Escape);
    EXPECT_EQ(screens(), Screens{S::GAME});
    EXPECT_FALSE(game.shown(paths::kPause));
    EXPECT_EQ(ColoredBallManager::Instance().Touchable(), 0);
}

TEST(ScreensInGame, BackOnGameOverPlaysShowThenHideInOneFrameAndEndsOnTheMenu) {
    game_test::GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Normal);
    GameOverScript::Instance().gameOver();
    game.step(14);
    ASSERT_EQ(screens(), (Screens{S::GAME, S::GAME_OVER}));

    const std::int64_t pressFrame = game.frame() + 1;
    game.press(engine::Key::Escape);
    EXPECT_TRUE(screens().empty());
    EXPECT_FALSE(game.shown(paths::kGameOver));
    game.step();
    const auto sounds = oneShotsFrom(game, pressFrame);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].second, pressFrame + 1);
    EXPECT_EQ(sounds[1].second, pressFrame + 1);
    // The clips are named after their sound; show first, then hide.
    EXPECT_NE(sounds[0].first.find("show"), std::string::npos) << sounds[0].first;
    EXPECT_NE(sounds[1].first.find("hide"), std::string::npos) << sounds[1].first;

    ASSERT_TRUE(game.stepUntil([&] { return game.shown(paths::kMenu); }, 20));
    EXPECT_FALSE(game.shown(paths::kGame));
}

TEST(ScreensInGame, BackOnTheMenuQuitsTheApplication) {
    game_test::GameFixture game;
    game.start();
    game.press(engine::Key::Escape);
    EXPECT_EQ(game.application().quitRequests, 1);
}

struct QuitCase {
    const char* name;
    GameMode mode;
    S screen;  // what is on top when the application quits
    bool saved;
};

class QuitSaveTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitSaveTest, QuitSavesOnlyAGameInProgress) {
    const QuitCase c = GetParam();
    engine::MemoryPrefStore store;
    {
        game_test::GameFixture game({.store = &store});
        game.start();
        if (c.screen != S::MENU && c.screen != S::SETTINGS) {
            game.startMode(c.mode);
        }
        if (c.screen == S::GAME_PAUSE) {
            game.tap(paths::kPauseButton);
        } else if (c.screen == S::GAME_OVER) {
            GameOverScript::Instance().gameOver();
            game.step();
        } else if (c.screen == S::SETTINGS) {
            game.tap(paths::kSettingsButton);
        }
        ASSERT_EQ(ScreenStackController::getInstance().getScreenHead(),
                  c.screen == S::MENU ? S::NONE : c.screen);
        game.quit();
    }
    EXPECT_EQ(store.hasKey("SaveData"), c.saved);
    if (c.saved) {
        auto info = persistence::decodeSaveData(store.getString("SaveData"));
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->current_level_, static_cast<std::int32_t>(c.mode));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, QuitSaveTest,
    ::testing::Values(QuitCase{"Menu", GameMode::GameMode_Easy, S::MENU, false},
                      QuitCase{"Settings", GameMode::GameMode_Easy, S::SETTINGS, false},
                      QuitCase{"Playing", GameMode::GameMode_Hard, S::GAME, true},
                      QuitCase{"Paused", GameMode::GameMode_Normal, S::GAME_PAUSE, true},
                      QuitCase{"GameOver", GameMode::GameMode_Easy, S::GAME_OVER, false},
                      QuitCase{"TimePaused", GameMode::GameMode_Time, S::GAME_PAUSE, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreensInGame, TheQuitHandlerWritesASavedGameThroughToTheStore) {
    test_support::CountingPrefStore store;
    game_test::GameFixture game({.store = &store});
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const int saves = store.saves;
    game.runner().quit();  // the quit path alone, without the program's own save afterwards
    EXPECT_TRUE(store.hasKey("SaveData"));
    EXPECT_GT(store.saves, saves);
}

TEST(ScreensInGame, ANewGameOverALoadedSavedGameIsNotSavedAndTheOlderOneRemains) {
    engine::MemoryPrefStore store;
    {
        game_test::GameFixture game({.store = &store});
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        game.quit();
    }
    const std::string older = store.getString("SaveData");
    ASSERT_FALSE(older.empty());
    {
        game_test::GameFixture game({.store = &store});
        game.start();
        game.startMode(GameMode::GameMode_Hard);
        game.quit();
    }
    EXPECT_EQ(store.getString("SaveData"), older);
}

TEST(ScreensInGame, ADialogOpensOverTheGameAndATapAnswersIt) {
    game_test::GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    std::vector<DialogValue> answers;
    DialogData data;
    data.type_ = DialogType::yes_no;
    data.notice_ = "광고를 보고 아이템을 받으시겠습니까?";
    data.yes_ = "예";
    data.no_ = "아니요";
    DialogWindowManager::Instance->ShowDialog(data,
                                              [&answers](DialogValue v) { answers.push_back(v); });
    EXPECT_TRUE(game.get(paths::kDialogDim).getComponent<engine::Image>()->enabled());
    game.step();
    ASSERT_EQ(DialogWindowManager::Instance->active_windows_.size(), 1u);
    const std::string window = DialogWindowManager::Instance->active_windows_[0]->path();
    EXPECT_TRUE(game.shown(window + "/Yes"));
    EXPECT_FALSE(game.shown(window + "/Ok"));
    EXPECT_EQ(game.label(window + "/Notice"), data.notice_);

    game.tap(window + "/Yes");
    EXPECT_EQ(answers, std::vector<DialogValue>{DialogValue::yes});
    EXPECT_FALSE(DialogWindowManager::Instance->IsShowDialog());
    EXPECT_FALSE(game.shown(window));
}

// Starts an Easy game and opens the pause screen over it (its card slid in).
void openPauseOnANewGame(game_test::GameFixture& game) {
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    game.tap(paths::kPauseButton);
    game.step(14);
}

// The L key ends a game over whatever screen shows, the pause screen included. Every way out of
// the game-over screen then leaves the screens as a game over reached the usual way would: no
// pause panel left up, the stack as after a restart or at the menu, the board's touch counter
// at 0 and the next game playable.
TEST(ScreensInGame, EveryWayOutOfAGameOverReachedFromThePauseScreenLeavesNothingBehind) {
    struct Exit {
        const char* name;
        void (*take)(game_test::GameFixture&);
        Screens after;
    };
    const Exit exits[] = {
        {"restart",
         [](game_test::GameFixture& g) { g.tap(paths::kGameOverRestart); },
         {S::GAME, S::GAME}},
        {"advertisement",
         [](game_test::GameFixture&) { GameModeManager::Instance().AdContinueGame(); },
         {S::GAME, S::GAME}},
        {"menu", [](game_test::GameFixture& g) { g.tap(paths::kGameOverMenu); }, {}},
        {"back key", [](game_test::GameFixture& g) { g.press(engine::Key::Escape); }, {}},
    };
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        game_test::GameFixture game;
        openPauseOnANewGame(game);
        game.press(engine::Key::L);
        ASSERT_EQ(screens(), (Screens{S::GAME, S::GAME_PAUSE, S::GAME_OVER}));
        game.step(14);
        exit.take(game);
        game.step(16);
        EXPECT_EQ(screens(), exit.after);
        EXPECT_FALSE(game.shown(paths::kPause));
        EXPECT_FALSE(game.shown(paths::kGameOver));
        EXPECT_EQ(ColoredBallManager::Instance().Touchable(), 0);
        if (exit.after.empty()) {
            EXPECT_TRUE(game.shown(paths::kMenu));
            game.startMode(GameMode::GameMode_Easy);
            EXPECT_EQ(screens(), Screens{S::GAME});
        }
        ASSERT_TRUE(game.waitUntilBoardIdle());
        const auto group = game.findGroup();
        ASSERT_FALSE(group.empty());
        const std::string score = game.label(paths::kScoreLabel);
        game.tapBall(group[0].first, group[0].second);
        EXPECT_NE(game.label(paths::kScoreLabel), score) << "the board takes no taps";
    }
}

// Leaving through the pause screen fades the game screen out over ten frames. Its buttons take no
// taps from the moment leaving starts: a tap on the pause button in the same frame as the leave,
// or in any frame of the fade, opens nothing over the menu and holds no touch unit.
TEST(ScreensInGame, OnceLeavingStartsTheGameScreensButtonsTakeNoTaps) {
    game_test::GameFixture game;
    openPauseOnANewGame(game);
    const engine::Vec2 pause = game.get(paths::kPauseButton).rect()->worldRect().center();
    ASSERT_TRUE(game.runner().tap(paths::kPauseLeave));
    game.runner().tap(pause);
    game.step();
    for (int frame = 0; game.shown(paths::kGame); ++frame) {
        ASSERT_LT(frame, 30) << "the game screen did not go";
        EXPECT_FALSE(game.shown(paths::kPause)) << "frame " << frame;
        game.runner().tap(pause);
        game.step();
    }
    game.step(14);
    EXPECT_TRUE(game.shown(paths::kMenu));
    EXPECT_FALSE(game.shown(paths::kPause));
    EXPECT_EQ(screens(), Screens{});
    EXPECT_EQ(ColoredBallManager::Instance().Touchable(), 0);
}

// Leaving starts the game screen's ten-frame fade-out; the L key and then the back key during it
// ask for the menu a second time, with a fade of its own. The menu stays closed to taps until the
// last fade has ended: a game started from it when the first ended would lose its screen to the
// end of the second.
TEST(ScreensInGame, AskingForTheMenuAgainDuringTheFadeOutKeepsItClosedUntilTheLastFadeEnds) {
    game_test::GameFixture game;
    openPauseOnANewGame(game);
    game.tap(paths::kPauseLeave);  // fade-out frame 0
    game.step(5);
    game.press(engine::Key::L);  // frame 6: a game-over screen over the fading game
    game.step();
    game.press(engine::Key::Escape);  // frame 8: back to the menu once more, a new fade
    game.step(2);
    // Frame 11: the first fade would have ended in frame 10; the menu is not open to taps yet.
    game.runner().tap(game.get(paths::modeButton(1)).rect()->worldRect().center());
    game.step();
    EXPECT_EQ(screens(), Screens{});
    game.step(10);
    EXPECT_TRUE(game.shown(paths::kMenu));
    EXPECT_FALSE(game.shown(paths::kGame));
    game.startMode(GameMode::GameMode_Easy);
    game.step(20);
    EXPECT_EQ(screens(), Screens{S::GAME});
    EXPECT_TRUE(game.shown(paths::kGame));
    EXPECT_FALSE(game.shown(paths::kMenu));
    EXPECT_EQ(ColoredBallManager::Instance().Touchable(), 0);
}

}  // namespace
