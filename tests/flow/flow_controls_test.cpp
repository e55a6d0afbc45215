// The controller's key check, its error paths and the item buttons' advertisement offer, on the
// real game scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_enums.hpp"
#include "common/texts.hpp"
#include "common/unassigned_instance_error.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/text_label.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_over_script.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/settings_manager.hpp"
#include "scene/scene_paths.hpp"
#include "services/advertising_package.hpp"
#include "tests/flow/flow_scene.hpp"
#include "tests/scene/game_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/scripted_ad_network.hpp"
#include "ui/confirm_window.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;

// Frames the tests let pass between a change of screen and the next key press or tap that builds
// on it.
constexpr int kPopOutFrames = 14;

// The screens from bottom to top, so back() is the one on top.
std::vector<EnumScreen> screens() {
    return ScreenStackController::getInstance().Screens();
}

TEST(FlowControls, TheBackKeyWinsOverTheLKeyInTheSameFrame) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    // Both keys are queued before a single step, so the controller finds them in the same frame.
    // Had L been obeyed, GAME_OVER would be in the list.
    game.runner().key(engine::Key::Escape);
    game.runner().key(engine::Key::L);
    game.step();
    EXPECT_EQ(screens(), (std::vector<EnumScreen>{EnumScreen::GAME, EnumScreen::GAME_PAUSE}));

    // The L key ends the game from any screen, the pause screen included.
    game.step(kPopOutFrames);
    game.press(engine::Key::L);
    EXPECT_EQ(screens().back(), EnumScreen::GAME_OVER);
    // The back key on the game-over screen returns to the menu.
    game.step(kPopOutFrames);
    game.press(engine::Key::Escape);
    EXPECT_TRUE(screens().empty());
}

TEST(FlowControls, AModeOutsideTheFourIsStoredThenRefused) {
    GameFixture game;
    game.start();
    GameModeManager& flow = GameModeManager::Instance();
    // The exception comes late: by then 7 has been stored and the game screen put on the stack,
    // and neither is taken back. Only the mode type is still None.
    EXPECT_THROW(flow.InitGameLevel(7), std::out_of_range);
    EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", -1), 7);
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
    EXPECT_EQ(flow.GetCurrentGameModeType(), GameModeType::GameModeType_None);

    // The game-over handler then refuses the mode too, before opening its screen.
    EXPECT_THROW(GameOverScript::Instance().gameOver(), std::out_of_range);
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
}

TEST(FlowControls, ContinueWithoutASavedGameOnlyLogs) {
    GameFixture game;
    game.start();
    // Made after start(), so that lines logged while starting do not end up in the exact list
    // compared below.
    test_support::LogCapture log;
    GameModeManager::Instance().continueGame();
    EXPECT_EQ(log.texts(engine::LogLevel::Info),
              (std::vector<std::string>{"continueGame", "saveInfo null"}));
    EXPECT_TRUE(screens().empty());
    EXPECT_TRUE(game.shown(paths::kMenu));
}

TEST(FlowControls, ContinuesLogWhatTheyRestore) {
    // Declared outside both fixtures, so what the first game saves on quitting is there for the
    // second. The inner block ends the first game before the second begins.
    engine::MemoryPrefStore store;
    {
        GameFixture game({.store = &store});
        game.start();
        game.startMode(GameMode::GameMode_Hard);
        game.quit();
    }
    GameFixture game({.store = &store});
    game.start();
    test_support::LogCapture log;
    GameModeManager::Instance().continueGame();
    // 2 is the number stored for Hard, as 1 is for Normal in a later test.
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "continueGame level 2"));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "continueGame ballinfos 11 / 15"));
    game.press(engine::Key::L);
    // Called directly, with no advertisement involved, once the L key has ended the game.
    GameModeManager::Instance().AdContinueGame();
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "AdContinueGame"));
}

// The bomb button with no bombs left.
struct EmptyBomb {
    // Members are built in this order, so the fixture exists when the scripted network is
    // installed, and the network is in place before the constructor starts the game.
    GameFixture game;
    test_support::ScriptedAdNetwork& ads = test_support::ScriptedAdNetwork::install();
    BoostItem* bomb = nullptr;

    EmptyBomb() {
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        bomb = game.get(paths::itemButton(ItemType::Bomb)).getComponent<BoostItem>();
        GuardedPrefs::SetInt("BoostItemCount_Bomb", 0);
        // The count was written straight into the prefs, behind the button's back, so the button
        // has to be told to read it again.
        bomb->UpdateItem();
    }

    DialogWindowManager& dialogs() { return *DialogWindowManager::Instance; }
    // The window showing now, its labels filled.
    ConfirmWindow& window() {
        // Each call of window() runs one frame, so it also moves the game on. It expects exactly
        // one open window, so an earlier one has to be closed before the next is asked for.
        game.step();
        EXPECT_EQ(dialogs().active_windows_.size(), 1u);
        return *dialogs().active_windows_.back()->getComponent<ConfirmWindow>();
    }
    std::string notice() { return window().text_notice_->text(); }
};

TEST(FlowControls, AnEmptyItemOffersTenItemsForAWatchedAdvertisement) {
    EmptyBomb s;
    EXPECT_TRUE(s.game.shown(std::string(paths::itemButton(ItemType::Bomb)) + "/Buy"));
    s.game.tap(paths::itemButton(ItemType::Bomb));
    ConfirmWindow& ask = s.window();
    EXPECT_EQ(ask.text_notice_->text(), texts::get(TextKey::ItemOffer));
    EXPECT_EQ(ask.text_yes_->text(), "광고보기");
    EXPECT_EQ(ask.text_no_->text(), "닫기");
    // Tapping an empty item must not select it for use on the board.
    EXPECT_EQ(GameModeManager::Instance().GetActiveBoostItem(), nullptr);

    // The offer was shown with no advertisement ready; readiness counts at the moment of the Yes
    // click.
    s.ads.rewardedReady = true;
    ask.OnClickYes();
    EXPECT_EQ(s.ads.rewardedShows, 1);
    // Only the report of a completed advertisement pays out: the count goes from 0 to 10 and
    // AdWatchReward_Bomb becomes 1.
    s.ads.complete();
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 10);
    EXPECT_EQ(GuardedPrefs::GetInt("AdWatchReward_Bomb"), 1);
    EXPECT_EQ(s.game.label(paths::itemButton(ItemType::Bomb)), "10");
    // A second report of the same advertisement grants nothing.
    s.ads.complete();
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 10);

    // Once all ten are gone the offer is refused for the rest of the game.
    GuardedPrefs::SetInt("BoostItemCount_Bomb", 0);
    // With the count back at 0 the button is in the same state as at the first tap, except for the
    // reward already taken, and that turns the offer into a refusal.
    s.bomb->UpdateItem();
    s.game.tap(paths::itemButton(ItemType::Bomb));
    ConfirmWindow& refusal = s.window();
    EXPECT_EQ(refusal.text_notice_->text(), texts::get(TextKey::ItemNoMore));
    EXPECT_EQ(refusal.text_ok_->text(), "확인");
    // Closes the refusal, so that the window() call at the end finds the new offer alone.
    refusal.Ok();

    // A new game gives three again and the offer back.
    s.game.press(engine::Key::L);
    s.game.step(kPopOutFrames);
    s.game.tap(paths::kGameOverRestart);
    EXPECT_EQ(s.game.label(paths::itemButton(ItemType::Bomb)), "3");
    GuardedPrefs::SetInt("BoostItemCount_Bomb", 0);
    s.bomb->UpdateItem();
    s.game.tap(paths::itemButton(ItemType::Bomb));
    EXPECT_EQ(s.notice(), texts::get(TextKey::ItemOffer));
}

TEST(FlowControls, ASkippedOrMissingAdvertisementShowsTheNotReadyNotice) {
    EmptyBomb s;
    s.game.tap(paths::itemButton(ItemType::Bomb));
    // No advertisement is ready: the notice comes at once.
    s.window().OnClickYes();
    // window() accepts a single open window, so this also shows that the question has gone and the
    // notice has taken its place.
    EXPECT_EQ(s.notice(), texts::get(TextKey::AdNotReady));
    s.window().Ok();
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 0);
    // Without a reward the key is not even created, so the offer remains available.
    EXPECT_FALSE(s.game.store().hasKey("AdWatchReward_Bomb"));

    // Skipped: the same notice, and the question is offered again.
    s.ads.rewardedReady = true;
    s.game.tap(paths::itemButton(ItemType::Bomb));
    s.window().OnClickYes();
    s.ads.skip();
    EXPECT_EQ(s.notice(), texts::get(TextKey::AdNotReady));
    s.window().Ok();
    s.game.tap(paths::itemButton(ItemType::Bomb));
    EXPECT_EQ(s.notice(), texts::get(TextKey::ItemOffer));

    // "닫기" does nothing.
    const int shows = s.ads.rewardedShows;
    // The skipped advertisement may already be in the count, so the number of shows is compared
    // with the value from just before the click instead of with 0.
    s.window().OnClickNo();
    s.game.step();
    EXPECT_TRUE(s.dialogs().active_windows_.empty());
    EXPECT_EQ(s.ads.rewardedShows, shows);
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 0);
}

// A lost Normal game with a score, on the game-over screen.
struct LostGame {
    GameFixture game;
    test_support::ScriptedAdNetwork& ads = test_support::ScriptedAdNetwork::install();
    int score = 0;

    // The score is read after the board has come to rest and before L ends the game, so it is the
    // number a continue has to bring back. findGroup supplies a place to tap that scores.
    LostGame() {
        game.start();
        game.startMode(GameMode::GameMode_Normal);
        const auto group = game.findGroup();
        game.tapBall(group[0].first, group[0].second);
        EXPECT_TRUE(game.waitUntilBoardIdle());
        score = ScoreManager::Instance().Score();
        game.press(engine::Key::L);
        game.step(kPopOutFrames);
    }
};

TEST(FlowControls, ContinueByAdvertisementKeepsTheScoreOnAFreshBoardOnce) {
    LostGame s;
    // With a score of 0, a kept score could not be told from one that was reset.
    ASSERT_GT(s.score, 0);
    test_support::LogCapture log;
    s.ads.rewardedReady = true;
    s.game.tap(paths::kGameOverContinue);
    EXPECT_EQ(s.ads.rewardedShows, 1);
    s.ads.complete();
    // The reward callback logs its result, which is how this test and the next see whether the
    // continue was granted.
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "ADRewardCallback =>True"));
    EXPECT_EQ(screens().back(), EnumScreen::GAME);
    // The new board has to settle before the label is read and a group is looked for.
    ASSERT_TRUE(s.game.waitUntilBoardIdle());
    EXPECT_EQ(s.game.label(paths::kScoreLabel), "Score: " + std::to_string(s.score));
    EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode"), 1);
    EXPECT_FALSE(s.game.shown(paths::kGameOver));
    EXPECT_FALSE(s.game.findGroup().empty());

    // A second report of the same advertisement continues nothing.
    const std::size_t continues = log.texts(engine::LogLevel::Info).size();
    // A second continue would log its own callback line on top of the package's line, making two
    // new lines instead of one.
    s.ads.complete();
    EXPECT_EQ(log.texts(engine::LogLevel::Info).size(), continues + 1);  // the package's line
    EXPECT_FALSE(log.has(engine::LogLevel::Info, "ADRewardCallback =>False"));
}

TEST(FlowControls, ContinueWithoutOrAfterASkippedAdvertisementShowsTheNotice) {
    LostGame s;
    test_support::LogCapture log;
    s.game.tap(paths::kGameOverContinue);
    // With no advertisement ready the callback gets False within the tap itself; nothing has to be
    // completed or skipped first.
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "ADRewardCallback =>False"));
    // The notice fills its labels in the next frame, so they are read after a step.
    s.game.step();
    ConfirmWindow& notice = *s.game.get(paths::kFirstDialog).getComponent<ConfirmWindow>();
    EXPECT_EQ(notice.text_notice_->text(), "아직 광고가 준비되지 않아 시청할 수 없습니다.");
    EXPECT_EQ(notice.text_ok_->text(), "확인");
    s.game.tap(std::string(paths::kFirstDialog) + "/Ok");
    EXPECT_EQ(screens().back(), EnumScreen::GAME_OVER);

    s.ads.rewardedReady = true;
    // This time an advertisement is shown and then skipped. The outcome has to be the same: the
    // notice, the game-over screen still on top and the score unchanged.
    s.game.tap(paths::kGameOverContinue);
    s.ads.skip();
    s.game.step();
    EXPECT_TRUE(s.game.shown(paths::kFirstDialog));
    EXPECT_EQ(screens().back(), EnumScreen::GAME_OVER);
    EXPECT_EQ(ScoreManager::Instance().Score(), s.score);
}

TEST(FlowControls, AccessorsRaiseTheirMessagesUntilPlacedAndAfterDestruction) {
    // One row for each accessor: the exact message it raises, how to put its component into a
    // scene, and the call itself. The lambdas capture nothing, so they convert to plain function
    // pointers.
    struct Case {
        const char* message;
        void (*place)(flow_test::FlowScene&);
        void (*access)();
    };
    // The messages are compared letter by letter, so the different wording and the space before
    // the exclamation mark in the SettingsManager text matter.
    const Case cases[] = {
        {"GameModeManager was not assigned!",
         [](flow_test::FlowScene& s) { s.add<GameModeManager>("Flow"); },
         [] { GameModeManager::Instance(); }},
        {"GameOverScript was not assigned!",
         [](flow_test::FlowScene& s) { s.add<GameOverScript>("GameOver"); },
         [] { GameOverScript::Instance(); }},
        {"LimitManager was not assigned!",
         [](flow_test::FlowScene& s) { s.add<LimitManager>("Time"); },
         [] { LimitManager::Instance(); }},
        {"ScoreManager was not assigned!",
         [](flow_test::FlowScene& s) { s.add<ScoreManager>("Score"); },
         [] { ScoreManager::Instance(); }},
        {"SettingsManager was not yet assigned !",
         [](flow_test::FlowScene& s) { s.add<SettingsManager>("Settings"); },
         [] { SettingsManager::Instance(); }},
    };
    for (const Case& c : cases) {
        // ADD_FAILURE is reached only if the access did not throw. An exception of another type is
        // not caught here and fails the test by itself.
        auto expectRaise = [&c](const char* when) {
            try {
                c.access();
                ADD_FAILURE() << c.message << " " << when;
            } catch (const UnassignedInstanceError& e) {
                EXPECT_STREQ(e.what(), c.message) << when;
            }
        };
        {
            // Each case gets a scene of its own, and its first check also shows that no instance
            // is left from the case before.
            flow_test::FlowScene scene;
            expectRaise("before any scene");
            // Adding the component is not enough: the accessor still raises until the scene has
            // been loaded.
            c.place(scene);
            expectRaise("before loading");
            scene.load();  // every one of them registers in its creation step
            EXPECT_NO_THROW(c.access()) << c.message;
            // Destroying the root takes the placed object with it; a frame is run before the
            // accessor is tried again.
            scene.root().destroy();
            scene.step();
            expectRaise("after its object was destroyed");
        }
    }
}

}  // namespace
