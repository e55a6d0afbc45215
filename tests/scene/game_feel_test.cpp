// What answers a player's actions on the real game scene: pressed buttons, opening dialogs, the
// Time warning, the game-over screen's title and new-best banner, and the how-to-play panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/game_enums.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/text_label.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "tests/support/audio_events.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;
using Kind = engine::HeadlessAudioDevice::Kind;

engine::Vec2 centreOf(GameFixture& game, std::string_view path) {
    return game.get(path).rect()->worldRect().center();
}

EnumScreen head() {
    return ScreenStackController::getInstance().getScreenHead();
}

int countOf(const std::vector<std::string>& clips, const std::string& name) {
    return static_cast<int>(std::count(clips.begin(), clips.end(), name));
}

TEST(GameFeel, AMenuButtonLooksPressedWhileHeldAndFiresOnlyWhenReleasedOnIt) {
    GameFixture game;
    game.start();
    engine::InputState& input = game.runner().runtime().input();
    auto& settings = *game.get(paths::kSettingsButton).getComponent<engine::Button>();

    // Pressed, dragged off onto the credits button and released there: nothing opens.
    input.queuePointer(engine::PointerEvent::Phase::Down, centreOf(game, paths::kSettingsButton));
    game.step();
    EXPECT_TRUE(settings.pressed());
    input.queuePointer(engine::PointerEvent::Phase::Move, centreOf(game, paths::kCreditsButton));
    game.step();
    EXPECT_FALSE(settings.pressed());
    input.queuePointer(engine::PointerEvent::Phase::Up, centreOf(game, paths::kCreditsButton));
    game.step(3);
    EXPECT_EQ(head(), EnumScreen::NONE);
    EXPECT_FALSE(game.shown(paths::kSettings));
    EXPECT_FALSE(game.shown(paths::kCredits));

    // Pressed and released on it a few frames later: the settings open.
    input.queuePointer(engine::PointerEvent::Phase::Down, centreOf(game, paths::kSettingsButton));
    game.step(4);
    EXPECT_TRUE(settings.pressed());
    EXPECT_EQ(head(), EnumScreen::NONE);
    input.queuePointer(engine::PointerEvent::Phase::Up, centreOf(game, paths::kSettingsButton));
    game.step();
    EXPECT_FALSE(settings.pressed());
    EXPECT_EQ(head(), EnumScreen::SETTINGS);
}

TEST(GameFeel, ADialogStaysClearUntilFilledThenScalesAndFadesIn) {
    GameFixture game;
    game.start();
    DialogData data;
    data.type_ = DialogType::ok;
    data.ok_ = "확인";
    data.notice_ = "알림";
    DialogWindowManager::Instance->ShowDialog(data, [](DialogValue) {});
    engine::GameObject& window = game.get(paths::kFirstDialog);
    auto* group = window.getComponent<engine::GroupOpacity>();
    ASSERT_NE(group, nullptr);
    const engine::Vec2 rest = window.rect()->localScale();

    // Its frame and the next: shown, but clear while the labels are still empty.
    EXPECT_TRUE(window.activeInHierarchy());
    EXPECT_EQ(group->alpha(), 0.0f);
    game.step();
    EXPECT_EQ(game.label(std::string(paths::kFirstDialog) + "/Notice"), "알림");
    EXPECT_GT(group->alpha(), 0.0f);
    EXPECT_LT(group->alpha(), 1.0f);
    EXPECT_LT(window.rect()->localScale().x, rest.x);
    game.step(5);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(window.rect()->localScale().x, rest.x);
}

TEST(GameFeel, TheTimeTurnsRedFromFifteenSecondsAndTicksForTheLastFive) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Time);
    auto& label = *game.get(paths::kTimeLabel).getComponent<engine::TextLabel>();
    const engine::Color normal = label.color();
    LimitManager& limit = LimitManager::Instance();
    const std::int64_t from = game.frame();

    ASSERT_TRUE(game.stepUntil([&] { return limit.RemainingTime() == 16; }, 20 * 30));
    EXPECT_EQ(label.color(), normal);
    ASSERT_TRUE(game.stepUntil([&] { return limit.RemainingTime() == 15; }, 31));
    EXPECT_EQ(label.text(), "Time : 15");
    EXPECT_EQ(label.color(), limit.warning_color_);
    EXPECT_FALSE(label.color() == normal);
    // Each tick pulses the label and it settles before the next.
    EXPECT_GT(game.get(paths::kTimeLabel).rect()->localScale().x, 1.0f);
    game.step(LimitManager::kPulseFrames + 1);
    EXPECT_FLOAT_EQ(game.get(paths::kTimeLabel).rect()->localScale().x, 1.0f);
    EXPECT_EQ(countOf(test_support::clipsPlayed(game.audio(), Kind::OneShot, from), "tick"), 0);

    // A bonus above 15 seconds brings the usual colour back at once.
    limit.IncreaseValue(5);
    EXPECT_EQ(label.color(), normal);
    limit.RemainingTime(6);
    ASSERT_TRUE(game.stepUntil([&] { return limit.RemainingTime() == 0; }, 7 * 30));
    game.step(2);
    EXPECT_EQ(countOf(test_support::clipsPlayed(game.audio(), Kind::OneShot, from), "tick"), 5);
    EXPECT_FLOAT_EQ(game.get(paths::kTimeLabel).rect()->localScale().x, 1.0f);
    EXPECT_EQ(game.label(paths::kGameOverTitle), "시간 종료!");
}

TEST(GameFeel, ANewBestScoreBringsTheBannerAndItsSoundAndAnEqualScoreDoesNot) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    ScoreManager::Instance().SetValue(120);
    const std::int64_t end = game.frame();
    game.press(engine::Key::L);
    EXPECT_EQ(game.label(paths::kGameOverTitle), "게임 오버");
    EXPECT_TRUE(game.shown(paths::kGameOverNewBest));
    auto* banner = game.get(paths::kGameOverNewBest).getComponent<engine::GroupOpacity>();
    EXPECT_EQ(banner->alpha(), 0.0f);  // while the card slides in
    game.step(30);
    EXPECT_FLOAT_EQ(banner->alpha(), 1.0f);
    EXPECT_EQ(countOf(test_support::clipsPlayed(game.audio(), Kind::OneShot, end), "new_best"), 1);

    // The same score again is no new best.
    game.tap(paths::kGameOverRestart);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    ScoreManager::Instance().SetValue(120);
    const std::int64_t again = game.frame();
    game.press(engine::Key::L);
    game.step(30);
    EXPECT_FALSE(game.shown(paths::kGameOverNewBest));
    EXPECT_EQ(countOf(test_support::clipsPlayed(game.audio(), Kind::OneShot, again), "new_best"),
              0);
}

TEST(GameFeel, HowToPlayOpensByItselfOnlyOnTheVeryFirstStartAndClosesByTheBackKey) {
    engine::MemoryPrefStore store;
    {
        GameFixture game({.store = &store, .firstStart = true});
        game.start();
        game.step();
        EXPECT_TRUE(game.shown(paths::kHowToPlay));
        EXPECT_EQ(head(), EnumScreen::HOW_TO_PLAY);
        EXPECT_TRUE(game.shown(std::string(paths::kHowToPlayPages) + "/Page1"));
        EXPECT_FALSE(game.shown(paths::kHowToPlayPrevious));
        game.tap(paths::kHowToPlayNext);
        EXPECT_TRUE(game.shown(std::string(paths::kHowToPlayPages) + "/Page2"));
        EXPECT_FALSE(game.shown(std::string(paths::kHowToPlayPages) + "/Page1"));
        // The back key closes it and does not quit the game.
        game.press(engine::Key::Escape);
        game.step(12);
        EXPECT_FALSE(game.shown(paths::kHowToPlay));
        EXPECT_EQ(head(), EnumScreen::NONE);
        EXPECT_TRUE(game.application().quitRequests == 0);
        // The menu's button opens it again, at its first page; its button closes it.
        game.tap(paths::kHowToPlayButton);
        EXPECT_EQ(head(), EnumScreen::HOW_TO_PLAY);
        game.step(14);
        EXPECT_TRUE(game.shown(std::string(paths::kHowToPlayPages) + "/Page1"));
        game.tap(paths::kHowToPlayClose);
        game.step(12);
        EXPECT_FALSE(game.shown(paths::kHowToPlay));
        game.quit();
    }
    GameFixture again({.store = &store, .firstStart = true});
    again.start();
    again.step(30);
    EXPECT_FALSE(again.shown(paths::kHowToPlay));
    EXPECT_EQ(head(), EnumScreen::NONE);
}

}  // namespace
