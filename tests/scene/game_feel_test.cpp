// What answers a player's actions on the real game scene: pressed buttons, opening dialogs, the
// Time warning, the game-over screen's title and new-best banner, and the how-to-play panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/score_popups.hpp"
#include "common/game_enums.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/sdl/scene_dump.hpp"
#include "engine/text_label.hpp"
#include "flow/boost_item.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "tests/support/audio_events.hpp"
#include "ui/board_preview.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;
using Kind = engine::HeadlessAudioDevice::Kind;

// The rect is read at the moment of the call, so the point fits the layout as the latest step left
// it. get throws when nothing is at the path, which ends the test there.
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
    // Pointer events are queued here and take effect in the next step, so each queuePointer below
    // is followed by a step before anything is checked.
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
    // Held for four frames with the pointer still on the button, the head stays NONE: it is the
    // release that opens the settings, not the press or the length of the hold.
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
    // Taken before the first step, while the window still has its full scale. The later checks
    // measure the shrunken and the restored scale against it, so reading it after a step would
    // spoil both.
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

    // Stopping at 16 first checks the edge from both sides: at 16 the label keeps its colour, at
    // 15 it has the warning colour. The frame limits keep a stuck clock from holding up the test:
    // 600 frames to reach 16, then 31 for one more count.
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
    // No step lies between the bonus and this check, so the colour has to change inside
    // IncreaseValue itself. From about 15 the bonus of 5 leads to about 20, well over the limit.
    EXPECT_EQ(label.color(), normal);
    // This overload sets the time. 6 lies just above the last five seconds, so the run down to 0
    // passes through the whole ticking stretch and the count must come to exactly 5.
    limit.RemainingTime(6);
    ASSERT_TRUE(game.stepUntil([&] { return limit.RemainingTime() == 0; }, 7 * 30));
    game.step(2);
    EXPECT_EQ(countOf(test_support::clipsPlayed(game.audio(), Kind::OneShot, from), "tick"), 5);
    EXPECT_FLOAT_EQ(game.get(paths::kTimeLabel).rect()->localScale().x, 1.0f);
    EXPECT_EQ(game.label(paths::kGameOverTitle), "시간 종료!");
}

TEST(GameFeel, ATimeRefillShowsItsSecondsUnderTheCountdownWhileItPulses) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Time);
    LimitManager& limit = LimitManager::Instance();
    engine::GameObject& bonus = game.get(paths::kTimeBonus);
    auto& time = *game.get(paths::kTimeLabel).rect();
    EXPECT_FALSE(bonus.activeInHierarchy());

    // A bomb in the middle clears 25 balls: their seconds, as far as the ceiling lets them.
    limit.RemainingTime(40);
    game.tap(paths::itemButton(ItemType::Bomb));
    ASSERT_TRUE(game.tapBall(5, 7));
    const std::int32_t added = limit.RemainingTime() - 40;
    ASSERT_GT(added, 0);
    EXPECT_TRUE(bonus.activeInHierarchy());
    EXPECT_EQ(game.label(paths::kTimeBonus), LimitManager::BonusText(added));
    EXPECT_EQ(game.label(paths::kTimeBonus), "+" + std::to_string(added) + "초");
    EXPECT_GT(time.localScale().x, 1.0f);
    const engine::Vec2 rest = bonus.rect()->anchoredPosition();
    auto& text = *bonus.getComponent<engine::TextLabel>();
    const float opaque = text.color().a;

    // Held for its first frames, then rising and fading; gone, and back in place, at the end.
    game.step(LimitManager::kBonusHoldFrames);
    EXPECT_FLOAT_EQ(text.color().a, opaque);
    game.step(2);
    EXPECT_LT(text.color().a, opaque);
    EXPECT_GT(bonus.rect()->anchoredPosition().y, rest.y);
    game.step(LimitManager::kBonusFrames - LimitManager::kBonusHoldFrames);
    EXPECT_FALSE(bonus.activeInHierarchy());
    EXPECT_FLOAT_EQ(text.color().a, opaque);
    EXPECT_FLOAT_EQ(bonus.rect()->anchoredPosition().y, rest.y);

    // At the ceiling nothing is added, and nothing is shown.
    limit.RemainingTime(LimitManager::kMaxTime);
    limit.IncreaseValue(5);
    EXPECT_FALSE(bonus.activeInHierarchy());
    // One shown when the game ends goes with it.
    limit.RemainingTime(10);
    limit.IncreaseValue(3);
    EXPECT_TRUE(bonus.activeInHierarchy());
    game.press(engine::Key::L);
    EXPECT_FALSE(bonus.activeInHierarchy());
}

TEST(GameFeel, ANewBestScoreBringsTheBannerAndItsSoundAndAnEqualScoreDoesNot) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    ScoreManager::Instance().SetValue(120);
    // Noted before the key press because press also runs a frame, and a sound played in that very
    // frame has to be counted.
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
    // The restart kept the fixture and its store, so the 120 from the first game is now the best
    // score, and 120 against 120 must not count as higher.
    ScoreManager::Instance().SetValue(120);
    const std::int64_t again = game.frame();
    game.press(engine::Key::L);
    // These are the same 30 frames that brought the first banner to full alpha, so its absence
    // here cannot just mean that it is still to come.
    game.step(30);
    EXPECT_FALSE(game.shown(paths::kGameOverNewBest));
    EXPECT_EQ(countOf(test_support::clipsPlayed(game.audio(), Kind::OneShot, again), "new_best"),
              0);
}

TEST(GameFeel, HowToPlayOpensByItselfOnlyOnTheVeryFirstStartAndClosesByTheBackKey) {
    // Declared outside the block so that it outlives both fixtures, which share it as two runs of
    // the game share their saved values.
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
        // The panel was closed on Page2, so finding Page1 here shows that opening it starts over
        // instead of resuming.
        EXPECT_TRUE(game.shown(std::string(paths::kHowToPlayPages) + "/Page1"));
        game.tap(paths::kHowToPlayClose);
        game.step(12);
        EXPECT_FALSE(game.shown(paths::kHowToPlay));
        // Saves the preferences while the fixture still exists. Leaving the block then destroys it
        // and resets the process state, so the store is what the next run has to go on.
        game.quit();
    }
    // firstStart again, so the constructor writes no mark of its own: if the panel stays shut,
    // that comes from what the first run left in the store.
    GameFixture again({.store = &store, .firstStart = true});
    again.start();
    again.step(30);
    EXPECT_FALSE(again.shown(paths::kHowToPlay));
    EXPECT_EQ(head(), EnumScreen::NONE);
}

TEST(GameFeel, TheHowToPlayPanelTakesNoTapWhileItSlidesAwayButTheSettingsPanelHoldsThem) {
    GameFixture game({.firstStart = true});
    game.start();
    game.step(14);
    ASSERT_EQ(head(), EnumScreen::HOW_TO_PLAY);
    // The frame after its close button, the panel is still sliding away over the menu; a tap
    // on the settings button it uncovers opens the settings.
    game.tap(paths::kHowToPlayClose);
    EXPECT_TRUE(game.shown(paths::kHowToPlay));
    game.tap(paths::kSettingsButton);
    EXPECT_EQ(head(), EnumScreen::SETTINGS);
    game.step(14);
    // Its close button on the card taken away, nothing of it can be tapped either.
    game.tap(paths::kSettingsClose);
    EXPECT_EQ(head(), EnumScreen::NONE);
    // The settings panel keeps the taps of its twelve frames of sliding out.
    game.tap(paths::kHowToPlayButton);
    EXPECT_EQ(head(), EnumScreen::NONE);
    game.step(12);
    game.tap(paths::kHowToPlayButton);
    EXPECT_EQ(head(), EnumScreen::HOW_TO_PLAY);
    // Opened again, it takes taps as before.
    game.step(14);
    game.tap(paths::kHowToPlayNext);
    EXPECT_TRUE(game.shown(std::string(paths::kHowToPlayPages) + "/Page2"));
}

// The entry of the object at `path` in the scene dump.
engine::sdl::DumpEntry dumped(GameFixture& game, std::string_view path) {
    // The dump is a temporary that lives as long as the loop, so the match is returned by value
    // and callers can compare it with an entry taken later.
    for (engine::sdl::DumpEntry& entry : engine::sdl::collectSceneDump(game.scene())) {
        if (entry.path == path) {
            return entry;
        }
    }
    // An ASSERT macro needs a function returning void, so this records the failure and lets the
    // test go on with an empty entry.
    ADD_FAILURE() << "no " << path << " in the dump";
    return {};
}

engine::Vec2 ballCentre(const GameFixture& game, int column, int row) {
    return game.ballAt(column, row)->rect()->worldRect().center();
}

TEST(GameFeel, ARemovalShowsItsPointsRisingFromItsBallsThenTheyGo) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const auto group = game.findGroup();
    ASSERT_GE(group.size(), 2U);
    const int points = ColoredBallManager::CalculationScore(static_cast<int>(group.size()), 4);
    // Read before the tap, because the removal takes this ball away and its cell may then be empty
    // or hold another.
    const engine::Vec2 at = ballCentre(game, group[0].first, group[0].second);
    ASSERT_TRUE(game.tapBall(group[0].first, group[0].second));

    const std::string first = std::string(paths::kScorePopups) + "/Points1";
    EXPECT_TRUE(game.shown(first));
    EXPECT_EQ(game.label(first), ScorePopups::PointsText(points));
    EXPECT_EQ(game.label(paths::kScoreLabel), "Score: " + std::to_string(points));
    const float startY = game.get(first).rect()->worldPosition().y;
    game.step(ScorePopups::kFrames / 2);
    EXPECT_GT(game.get(first).rect()->worldPosition().y, startY);
    // It rises from the group, not from anywhere on the board.
    EXPECT_LT(std::abs(game.get(first).rect()->worldPosition().x - at.x),
              0.6f * game.get(paths::kBoard).rect()->worldRect().w);
    // Together with the half above and tapBall's own frame this is more than one and a half times
    // kFrames, so the popup's time is over.
    game.step(ScorePopups::kFrames);
    EXPECT_FALSE(game.shown(first));
}

TEST(GameFeel, PointsAreShownWithAPlusSign) {
    const std::pair<std::int32_t, std::string_view> cases[] = {
        {0, "+0"}, {5, "+5"}, {120, "+120"}, {2147483647, "+2147483647"}};
    for (const auto& [points, text] : cases) {
        EXPECT_EQ(ScorePopups::PointsText(points), text);
    }
}

TEST(GameFeel, TheMouseOverAGroupPreviewsItAndItsPointsButNotOverALoneBall) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    engine::InputState& input = game.runner().runtime().input();
    auto& preview = *game.get(paths::kBoardPreview).getComponent<BoardPreview>();
    const auto group = game.findGroup();
    ASSERT_GE(group.size(), 2U);

    input.queuePointer(engine::PointerEvent::Phase::Move,
                       ballCentre(game, group[0].first, group[0].second));
    game.step();
    EXPECT_EQ(preview.Cells().size(), group.size());
    EXPECT_EQ(preview.Points(),
              ColoredBallManager::CalculationScore(static_cast<int>(group.size()), 4));
    EXPECT_TRUE(game.shown(paths::kBoardPreviewPoints));
    EXPECT_EQ(game.label(paths::kBoardPreviewPoints), ScorePopups::PointsText(preview.Points()));
    EXPECT_TRUE(game.shown(std::string(paths::kBoardPreview) + "/Ring1"));

    // A lone ball: nothing; and while the board is held (paused), nothing either.
    int loneColumn = -1;
    int loneRow = 0;
    // The second condition ends the outer loop once a ball is found, as break leaves just the
    // inner one. Empty cells are skipped, and a ball counts as lone when findNeighbors returns
    // nothing for its colour.
    for (int x = 0; x < 11 && loneColumn < 0; ++x) {
        for (int y = 0; y < 15; ++y) {
            const ColoredBall* ball = game.ballAt(x, y);
            if (ball != nullptr &&
                ColoredBallManager::Instance().findNeighbors(x, y, ball->colorNumber).empty()) {
                loneColumn = x;
                loneRow = y;
                break;
            }
        }
    }
    // Stops the test when the dealt board has no lone ball, before -1 could be used as a column.
    ASSERT_GE(loneColumn, 0);
    input.queuePointer(engine::PointerEvent::Phase::Move, ballCentre(game, loneColumn, loneRow));
    game.step();
    EXPECT_TRUE(preview.Cells().empty());
    EXPECT_FALSE(game.shown(paths::kBoardPreviewPoints));
    EXPECT_FALSE(game.shown(std::string(paths::kBoardPreview) + "/Ring1"));

    // A tap on it shakes it and it comes back to its place, with the soft sound.
    const float restX = game.ballAt(loneColumn, loneRow)->rect()->anchoredPosition().x;
    const std::int64_t tapped = game.frame();
    ASSERT_TRUE(game.tapBall(loneColumn, loneRow));
    EXPECT_NE(game.ballAt(loneColumn, loneRow)->rect()->anchoredPosition().x, restX);
    // One frame for each entry of kLoneShake, on top of the frame tapBall has already run,
    // outlasts the shake, so x must be back at the value noted before the tap.
    game.step(ColoredBallManager::kLoneShake.size());
    EXPECT_FLOAT_EQ(game.ballAt(loneColumn, loneRow)->rect()->anchoredPosition().x, restX);
    EXPECT_EQ(countOf(test_support::clipsPlayed(game.audio(), Kind::OneShot, tapped), "bump"), 1);
}

TEST(GameFeel, TheArmedItemGlowsAndPreviewsItsAreaAndLooksIdleOnceUsed) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const std::string bomb(paths::itemButton(ItemType::Bomb));
    const engine::sdl::DumpEntry idle = dumped(game, bomb);
    EXPECT_FALSE(dumped(game, bomb + "/Glow").active);
    EXPECT_EQ(game.label(bomb + "/Name"), "폭탄");
    EXPECT_EQ(game.label(std::string(paths::itemButton(ItemType::Horizontal)) + "/Name"),
              "가로 줄");

    game.tap(paths::itemButton(ItemType::Bomb));
    // The first time, a hint explains the item; it is stored and never shown again.
    EXPECT_TRUE(game.shown(paths::kItemHint));
    EXPECT_EQ(game.label(paths::kItemHint).rfind("폭탄", 0), 0U);
    EXPECT_EQ(GuardedPrefs::GetInt(BoostItem::HintKey(ItemType::Bomb), 0), 1);
    game.step(7);
    const engine::sdl::DumpEntry armed = dumped(game, bomb);
    ASSERT_TRUE(idle.image && armed.image);
    EXPECT_NE(armed.image->tint, idle.image->tint);
    EXPECT_TRUE(dumped(game, bomb + "/Glow").active);
    // It pulses: the glow is not the same two frames in a row.
    const auto glowBefore = dumped(game, bomb + "/Glow").image->tint;
    game.step();
    EXPECT_NE(dumped(game, bomb + "/Glow").image->tint, glowBefore);

    // Over a ball in the middle of the board the bomb's diamond is previewed.
    auto& preview = *game.get(paths::kBoardPreview).getComponent<BoardPreview>();
    game.runner().runtime().input().queuePointer(engine::PointerEvent::Phase::Move,
                                                 ballCentre(game, 5, 3));
    game.step();
    EXPECT_EQ(preview.Cells().size(), 25U);  // reach 3, every cell of it holding a ball

    ASSERT_TRUE(game.tapBall(5, 3));
    EXPECT_FALSE(dumped(game, bomb + "/Glow").active);
    EXPECT_EQ(dumped(game, bomb).image->tint, idle.image->tint);
    EXPECT_FALSE(game.shown(paths::kItemHint));
    ASSERT_TRUE(game.waitUntilBoardIdle());
    game.tap(paths::itemButton(ItemType::Bomb));
    EXPECT_FALSE(game.shown(paths::kItemHint));
}

}  // namespace
