// The real game scene played through its widgets: each control reaches the operation it is
// wired to, the managers find the objects they were given, and a game survives a restart of the
// program through the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/runtime.hpp"
#include "engine/text_label.hpp"
#include "engine/toggle.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/scene_paths.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/confirm_window.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;
using game_test::GameFixtureOptions;

// Lists the open screens from bottom to top, so back() is the one in front. The menu is not on the
// stack: with nothing opened over it the list is empty. The vector is returned by value, so a kept
// result does not follow later taps.
std::vector<EnumScreen> screens() {
    return ScreenStackController::getInstance().Screens();
}

// The colour of every cell, -1 where empty, column by column.
std::vector<int> boardColours(const GameFixture& game) {
    std::vector<int> colours;
    // Cell (x, y) lands at index x * 15 + y, for example (2, 3) at 33, so two results are equal
    // only when the colours match position by position. Empty cells keep their place through the
    // -1.
    for (int x = 0; x < 11; ++x) {
        for (int y = 0; y < 15; ++y) {
            const ColoredBall* ball = game.ballAt(x, y);
            colours.push_back(ball != nullptr ? ball->colorNumber : -1);
        }
    }
    return colours;
}

// Searches the recorded events, not what is playing now: a clip that was started and later stopped
// still counts. The loop flag tells music from a sound played once.
bool musicStarted(GameFixture& game, const std::string& clip) {
    const auto& events = game.audio().events();
    return std::any_of(events.begin(), events.end(), [&](const auto& e) {
        return e.kind == engine::HeadlessAudioDevice::Kind::Play && e.clip == clip && e.loop;
    });
}

TEST(GameScenePlay, OpensOnTheMenuOnceTheStartUpFadeHasRun) {
    GameFixture game;
    game.load();
    game.step(5);
    // During the fade the menu ignores taps.
    game.tap(paths::modeButton(0));
    EXPECT_TRUE(screens().empty());
    // Steps only what is left of the fade, so frames already used by loading, stepping and the tap
    // are counted and the total comes to kFadeFrames.
    game.step(GameFixture::kFadeFrames - game.frame());

    EXPECT_TRUE(game.shown(paths::kMenu));
    EXPECT_FALSE(game.shown(paths::kGame));
    EXPECT_FALSE(game.shown(paths::kContinuePanel));
    for (std::string_view path :
         {paths::kSettings, paths::kCredits, paths::kPause, paths::kGameOver}) {
        EXPECT_FALSE(game.shown(path)) << path;
    }
    EXPECT_TRUE(screens().empty());
    // With no best score yet the caption still ends in its line break and the second line stays
    // empty; a later score is written after that break.
    EXPECT_EQ(game.label(paths::bestScoreLabel(0)), "최고 점수\n");
    game.step();
    EXPECT_TRUE(musicStarted(game, "bgm_menu"));
}

// A still screen lets the window sleep: nothing is due on the menu once it has faded in, nor on
// a board at rest; the Time mode's countdown is due within its second.
TEST(GameScenePlay, TheStillMenuAndBoardWaitForNothingAndTheCountdownForItsSecond) {
    GameFixture game;
    game.start();
    engine::Runtime& runtime = game.runner().runtime();
    // The limit of 30 frames turns a menu that keeps asking for frames into a failure instead of
    // an endless loop. The board below gets 90, since its balls must first drop in and come to
    // rest.
    ASSERT_TRUE(game.stepUntil([&] { return runtime.nextDue() == engine::kNever; }, 30));
    game.startMode(GameMode::GameMode_Easy);
    EXPECT_TRUE(game.stepUntil([&] { return runtime.nextDue() == engine::kNever; }, 90));

    game.press(engine::Key::Escape);  // pause, then leave for the menu and start a timed game
    game.tap(paths::kPauseLeave);
    game.step(30);
    game.startMode(GameMode::GameMode_Time);
    game.step(30);
    // A due time is absolute, so it is compared with the clock: it must lie after now, or the
    // window would never sleep, and at most one second ahead, or the countdown would skip a
    // second.
    const engine::TimeUnits due = runtime.nextDue();
    EXPECT_GT(due, runtime.clock().now);
    EXPECT_LE(due, runtime.clock().now + engine::kUnitsPerSecond);
}

TEST(GameScenePlay, EachModeButtonStartsItsMode) {
    struct Case {
        GameMode mode;
        const char* name;
        int colours;
        bool countdown;
    };
    const std::array<Case, 4> cases = {Case{GameMode::GameMode_Easy, "쉬운 난이도", 4, false},
                                       Case{GameMode::GameMode_Normal, "보통 난이도", 5, false},
                                       Case{GameMode::GameMode_Hard, "어려운 난이도", 6, false},
                                       Case{GameMode::GameMode_Time, "시간 모드", 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so the mode, score and music events of one case cannot
        // satisfy the checks of the next.
        GameFixture game;
        game.start();
        game.startMode(c.mode);
        EXPECT_TRUE(game.shown(paths::kGame));
        EXPECT_FALSE(game.shown(paths::kMenu));
        EXPECT_EQ(game.label(paths::kModeLabel), c.name);
        EXPECT_EQ(game.label(paths::kScoreLabel), "Score: 0");
        // The fallback -1 is no mode's number. A fallback of 0 would let a missing entry pass as
        // Easy.
        EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", -1), static_cast<int>(c.mode));
        EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
        EXPECT_EQ(game.shown(paths::kTimeLabel), c.countdown);
        EXPECT_EQ(game.label(paths::itemButton(ItemType::Bomb)), "3");
        int highest = 0;
        for (int colour : boardColours(game)) {
            // An empty cell is reported as -1, so this also proves that the new board is full.
            ASSERT_GE(colour, 0);
            highest = std::max(highest, colour);
        }
        // Colours count from 0: four colours give 0 to 3, so the highest must stay below the
        // count. This is an upper bound and does not demand that each colour turns up.
        EXPECT_LT(highest, c.colours);
        EXPECT_TRUE(musicStarted(game, "bgm_game"));
    }
}

TEST(GameScenePlay, TappingAGroupRemovesItAndScores) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const auto group = game.findGroup();
    ASSERT_GE(group.size(), 2u);
    // The size is taken before the tap, because the score depends on the group as it was. A group
    // of 3 scores 3 * 3 * 2 = 18.
    const int n = static_cast<int>(group.size());
    ASSERT_TRUE(game.tapBall(group[0].first, group[0].second));
    // Easy has four colours: n * n * 2 points.
    EXPECT_EQ(game.label(paths::kScoreLabel), "Score: " + std::to_string(n * n * 2));
    // A copy, not a reference: its size marks where the log stood after the tap. The search below
    // starts at that mark, so it finds just the sounds added by the next frame.
    const auto played = game.audio().events();
    game.step();
    const auto& events = game.audio().events();
    EXPECT_TRUE(std::any_of(events.begin() + static_cast<long>(played.size()), events.end(),
                            [](const auto& e) { return e.clip.rfind("color_", 0) == 0; }));
    EXPECT_TRUE(game.waitUntilBoardIdle());
}

TEST(GameScenePlay, PauseButtonAndBackKeyPauseAndResume) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Normal);
    game.tap(paths::kPauseButton);
    // The stack changes with the tap itself, while the panel needs the frames stepped below to
    // slide in.
    EXPECT_EQ(screens(), (std::vector<EnumScreen>{EnumScreen::GAME, EnumScreen::GAME_PAUSE}));
    game.step(14);
    EXPECT_TRUE(game.shown(paths::kPause));
    // The board is locked under the pause panel.
    EXPECT_NE(ColoredBallManager::Instance().Touchable(), 0);

    game.tap(paths::kPauseResume);
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
    EXPECT_FALSE(game.shown(paths::kPause));
    EXPECT_EQ(ColoredBallManager::Instance().Touchable(), 0);

    // The same key does both jobs, depending on the screen in front: over GAME it opens the pause
    // panel, over GAME_PAUSE it resumes.
    game.press(engine::Key::Escape);
    EXPECT_EQ(screens().back(), EnumScreen::GAME_PAUSE);
    game.press(engine::Key::Escape);
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
}

TEST(GameScenePlay, ALeftGameIsContinuedAfterTheProgramRestarts) {
    // Declared outside the inner block so that it outlives both fixtures. It is what carries the
    // game from the first run to the second.
    engine::MemoryPrefStore store;
    std::vector<int> colours;
    std::string score;
    {
        GameFixture game({.store = &store});
        game.start();
        game.startMode(GameMode::GameMode_Normal);
        const auto group = game.findGroup();
        ASSERT_FALSE(group.empty());
        game.tapBall(group[0].first, group[0].second);
        // The colours are read only after the balls have come to rest, because the continued game
        // is compared cell by cell with this settled board.
        ASSERT_TRUE(game.waitUntilBoardIdle());
        colours = boardColours(game);
        score = game.label(paths::kScoreLabel);

        game.tap(paths::kPauseButton);
        game.step(14);
        game.tap(paths::kPauseLeave);
        game.step(12);
        EXPECT_TRUE(game.shown(paths::kMenu));
        EXPECT_TRUE(game.shown(paths::kContinuePanel));
        // The game is already in the store once it is left for the menu, before the program quits.
        EXPECT_TRUE(store.hasKey("SaveData"));
        game.quit();
    }
    // This run sets a seed of its own while the first used the fixture's default, so that equal
    // colours point to the stored board and not to a repeated random deal.
    GameFixture game({.seed = 99, .store = &store});
    game.start();
    EXPECT_TRUE(game.shown(paths::kContinuePanel));
    // The continue panel shows the mode of the game left last.
    EXPECT_EQ(game.get(paths::kContinuePicture).getComponent<engine::Image>()->picture()->name(),
              "mode_1");
    game.tap(paths::kContinueButton);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(boardColours(game), colours);
    EXPECT_EQ(game.label(paths::kScoreLabel), score);
    EXPECT_EQ(game.label(paths::kModeLabel), "보통 난이도");
    EXPECT_FALSE(game.shown(paths::kTimeLabel));
    // Continuing uses up the saved game: its entry is gone as soon as the game is running again.
    EXPECT_FALSE(store.hasKey("SaveData"));
}

TEST(GameScenePlay, QuittingDuringAGameSavesIt) {
    engine::MemoryPrefStore store;
    {
        GameFixture game({.store = &store});
        game.start();
        game.startMode(GameMode::GameMode_Hard);
        // Quits straight from the running game, with no pause and no return to the menu, so the
        // save must come from quitting itself.
        game.quit();
    }
    EXPECT_TRUE(store.hasKey("SaveData"));
    GameFixture game({.store = &store});
    game.start();
    EXPECT_TRUE(game.shown(paths::kContinuePanel));
}

TEST(GameScenePlay, GameOverShowsTheScoresAndTheMenuShowsTheNewBest) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const auto group = game.findGroup();
    game.tapBall(group[0].first, group[0].second);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    // Worked out from the group found before the tap: 4 balls in Easy give 4 * 4 * 2 = 32 points,
    // the same rule as for the label during play.
    const int points = static_cast<int>(group.size() * group.size() * 2);

    game.press(engine::Key::L);
    game.step(14);
    EXPECT_TRUE(game.shown(paths::kGameOver));
    EXPECT_EQ(game.label(paths::kGameOverScore), "Score: " + std::to_string(points));
    // This is the first game to end in this fixture, so its score is also the high score.
    EXPECT_EQ(game.label(paths::kGameOverHighscore), "Highscore: " + std::to_string(points));

    game.tap(paths::kGameOverMenu);
    game.step(12);
    EXPECT_TRUE(game.shown(paths::kMenu));
    EXPECT_TRUE(screens().empty());
    EXPECT_EQ(game.label(paths::bestScoreLabel(0)), "최고 점수\n" + std::to_string(points));
}

TEST(GameScenePlay, RestartAndGiveUpFromThePausePanel) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const auto group = game.findGroup();
    game.tapBall(group[0].first, group[0].second);
    ASSERT_TRUE(game.waitUntilBoardIdle());

    game.tap(paths::kPauseButton);
    game.step(14);
    game.tap(paths::kPauseRestart);
    // Restarting deals a new board that drops in, so the test waits for it to rest before it
    // checks the lock and pauses again.
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(game.label(paths::kScoreLabel), "Score: 0");
    EXPECT_FALSE(game.shown(paths::kPause));
    EXPECT_EQ(ColoredBallManager::Instance().Touchable(), 0);

    game.tap(paths::kPauseButton);
    game.step(14);
    game.tap(paths::kPauseGiveUp);
    EXPECT_EQ(screens().back(), EnumScreen::GAME_OVER);
    game.step(14);
    game.tap(paths::kGameOverRestart);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(screens().back(), EnumScreen::GAME);
    EXPECT_FALSE(game.shown(paths::kGameOver));
}

TEST(GameScenePlay, SwitchesAreStoredAndComeBackAfterARestart) {
    engine::MemoryPrefStore store;
    {
        GameFixture game({.store = &store});
        game.start();
        game.tap(paths::kSettingsButton);
        game.step(14);
        game.tap(paths::kSoundToggle);
        game.tap(paths::kMusicToggle);
        // The fallback is 1, so a switch that was never stored would read as on and fail here;
        // only a stored 0 passes.
        EXPECT_EQ(GuardedPrefs::GetInt("SoundEnabled", 1), 0);
        EXPECT_EQ(GuardedPrefs::GetInt("BgmEnabled", 1), 0);
        game.tap(paths::kSettingsClose);
        game.step(12);
        EXPECT_FALSE(game.shown(paths::kSettings));
        EXPECT_TRUE(screens().empty());
        game.quit();
    }
    GameFixture game({.store = &store});
    game.start();
    EXPECT_FALSE(game.get(paths::kSoundToggle).getComponent<engine::Toggle>()->isOn());
    EXPECT_FALSE(game.get(paths::kMusicToggle).getComponent<engine::Toggle>()->isOn());
    // With the music off the menu stays silent.
    game.step();
    EXPECT_FALSE(musicStarted(game, "bgm_menu"));
}

TEST(GameScenePlay, TheBombButtonArmsTheBombForTheNextTap) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    game.tap(paths::itemButton(ItemType::Bomb));
    // The lock picture lies on the other item's button: while the bomb is armed, the horizontal
    // item is locked, and using the bomb frees it again.
    auto* lock = game.find(std::string(paths::itemButton(ItemType::Horizontal)) + "/Lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->getComponent<engine::Image>()->enabled());

    // A bomb on the bottom-left ball of a full board removes ten balls.
    game.tapBall(0, 0);
    // The bomb reaches three steps, counted across plus up. From the corner that leaves 4 + 3 + 2
    // + 1 = 10 balls, and ten balls in Easy score 10 * 10 * 2 = 200.
    EXPECT_EQ(game.label(paths::kScoreLabel), "Score: 200");
    EXPECT_EQ(game.label(paths::itemButton(ItemType::Bomb)), "2");
    EXPECT_FALSE(lock->getComponent<engine::Image>()->enabled());
}

TEST(GameScenePlay, CreditsAndQuitButtons) {
    GameFixture game;
    game.start();
    game.tap(paths::kCreditsButton);
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::CREDITS});
    game.step(14);
    game.tap(paths::kCreditsClose);
    EXPECT_TRUE(screens().empty());
    game.step(12);
    EXPECT_FALSE(game.shown(paths::kCredits));
    game.tap(paths::kQuitButton);
    // The test application counts the request instead of ending the process, so the outcome can be
    // checked here.
    EXPECT_EQ(game.application().quitRequests, 1);
}

TEST(GameScenePlay, RateOpensTheSoftwareCentrePageAndLeaderboardSignsInFirst) {
    GameFixture game;
    auto platform = std::make_unique<LocalGameServices>(LocalGameServices::Mode::Fail);
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // object where it is, so the test can still read its counter and change its mode after Select
    // has taken ownership.
    LocalGameServices& services = *platform;
    GameServicesPlatform::Select(std::move(platform));
    game.start();
    // Starting the game may already try to sign in, so the later counts are measured from this
    // value and not from zero.
    const int signIns = services.authenticateCalls;

    game.tap(paths::kRateButton);
    ASSERT_EQ(game.application().openedAddresses.size(), 1u);
    EXPECT_TRUE(game.application().openedAddresses[0].starts_with("appstream://"));

    // Not signed in: the button only asks for a sign-in; once signed in it asks no more.
    game.tap(paths::kLeaderboardButton);
    EXPECT_EQ(services.authenticateCalls, signIns + 1);
    services.SetMode(LocalGameServices::Mode::Succeed);
    game.tap(paths::kLeaderboardButton);
    EXPECT_TRUE(GooglePlayGameServices::Authorized());
    game.tap(paths::kLeaderboardButton);
    // Three taps but two sign-ins: the first fails, the second succeeds, and the third finds the
    // player signed in and adds none.
    EXPECT_EQ(services.authenticateCalls, signIns + 2);
    EXPECT_TRUE(game.shown(paths::kMenu));
}

}  // namespace

namespace {

// Where no program can open the store page, the star button says so in a notice that names the
// address, from the frame after the tap; the OK button closes it and the menu is as it was.
TEST(GameScenePlay, RateWithoutAnyProgramForAddressesShowsANoticeNamingThePage) {
    GameFixture game;
    game.start();
    game.tap(paths::kRateButton);
    game.step(2);
    DialogWindowManager& dialogs = *DialogWindowManager::Instance;
    EXPECT_FALSE(dialogs.IsShowDialog());  // it opened: nothing to tell

    // Switched off only after a first tap that opened the page, so the same button is seen with
    // both outcomes.
    game.application().canOpenAddresses = false;
    game.tap(paths::kRateButton);
    EXPECT_FALSE(dialogs.IsShowDialog());  // the outcome comes from the platform later
    game.step(2);
    ASSERT_EQ(dialogs.active_windows_.size(), 1u);
    ConfirmWindow& notice = *dialogs.active_windows_.back()->getComponent<ConfirmWindow>();
    const std::string& address = game.application().openedAddresses.back();
    EXPECT_TRUE(address.starts_with("appstream://"));
    EXPECT_EQ(notice.text_notice_->text(),
              std::string(texts::get(TextKey::NoWebOpener)) + "\n" + address);
    notice.Ok();
    // Ok() only begins the closing; the window needs some frames before the manager stops
    // reporting a dialog.
    game.step(15);
    EXPECT_FALSE(dialogs.IsShowDialog());
    EXPECT_TRUE(game.shown(paths::kMenu));
}

}  // namespace
