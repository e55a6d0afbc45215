// The rankings in the real game scene: finished games go to the score store, the pause screen
// lists the mode's ranking, the leaderboard screen opens from the menu with a tab per mode, and
// the refresh task follows the screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/game_enums.hpp"
#include "common/mode_keys.hpp"
#include "engine/game_object.hpp"
#include "engine/scroll_list.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/scene_paths.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "services/leaderboard_manager.hpp"
#include "services/ranking_cell_view.hpp"
#include "services/ranking_list_controller.hpp"
#include "services/score_store.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;

constexpr int kSecond = 30;

struct Row {
    std::string rank;
    std::string nickname;
    std::string score;
    friend bool operator==(const Row&, const Row&) = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "(" << row.rank << ", " << row.nickname << ", " << row.score << ")";
}

EnumScreen head() {
    return ScreenStackController::getInstance().getScreenHead();
}

// The rows a list shows on screen, top down, as their labels read.
std::vector<Row> shownRows(GameFixture& game, std::string_view list) {
    std::vector<Row> rows;
    auto* scroller = game.get(list).getComponent<engine::ScrollList>();
    for (engine::ScrollCellView* view : scroller->visibleCellViews()) {
        const std::string cell = std::string(list) + "/Content/" + view->gameObject()->name();
        rows.push_back({game.label(cell + "/Rank"), game.label(cell + "/Nickname"),
                        game.label(cell + "/Score")});
    }
    return rows;
}

// Ends a game of the current mode with `score` through the L key.
void finishWith(GameFixture& game, int score) {
    ScoreManager::Instance().SetValue(score);
    game.press(engine::Key::L);
    game.step(20);  // the game-over screen slides in
}

class Rankings : public ::testing::Test {
  protected:
    GameFixture game;
    const std::string me = LocalGameServices::LocalUserName();

    LeaderboardManager& manager() { return LeaderboardManager::Instance(); }
    void backToMenu() {
        game.tap(paths::kGameOverMenu);
        game.step(20);
    }
};

TEST_F(Rankings, ThreeFinishedGamesShowInRankOrderOnThePauseScreenAndInTheLeaderboard) {
    game.start();
    ASSERT_TRUE(GooglePlayGameServices::Authorized());
    const std::vector<std::pair<int, std::string>> games = {
        {120, "1위"}, {300, "1위"}, {120, "3위"}};
    for (const auto& [score, rank] : games) {
        game.startMode(GameMode::GameMode_Easy);
        finishWith(game, score);
        EXPECT_EQ(game.label(paths::kGameOverRank), rank) << score;
        backToMenu();
    }

    // A fourth game: its pause screen lists the three, the tie in the order they were played.
    game.startMode(GameMode::GameMode_Easy);
    game.tap(paths::kPauseButton);
    game.step(kSecond);
    const std::vector<Row> ranking = {{"1", me, "300"}, {"2", me, "120"}, {"3", me, "120"}};
    EXPECT_EQ(shownRows(game, paths::kPauseRanking), ranking);
    EXPECT_FALSE(game.shown(std::string(paths::kPauseRanking) + "/Empty"));
    for (auto* view : game.get(paths::kPauseRanking).getComponentsInChildren<RankingCellView>()) {
        if (view->gameObject()->activeSelf()) {
            EXPECT_TRUE(view->own());  // the signed-in player's rows are marked
        }
    }
    EXPECT_EQ(manager().cur_database_, "scores/Easy");

    // Leaving the game empties the list within a second.
    game.tap(paths::kPauseLeave);
    game.step(kSecond);
    EXPECT_EQ(manager().cur_database_, "");
    EXPECT_TRUE(manager().leaderboard_rankers.empty());
    EXPECT_TRUE(
        game.get(paths::kPauseRanking).getComponent<RankingListController>()->data_.empty());

    // The menu's leaderboard button opens the screen on the last mode played.
    game.step(20);
    game.tap(paths::kLeaderboardButton);
    game.step(15);
    EXPECT_EQ(head(), EnumScreen::LEADERBOARD);
    EXPECT_EQ(game.label(paths::kLeaderboardMode), "쉬운 난이도");
    EXPECT_EQ(shownRows(game, paths::kLeaderboardList), ranking);

    // The other modes are a tab away; the list shows its notice while a mode has no rows.
    game.tap(paths::leaderboardTab(1));
    EXPECT_EQ(game.label(paths::kLeaderboardMode), "보통 난이도");
    EXPECT_TRUE(shownRows(game, paths::kLeaderboardList).empty());
    EXPECT_TRUE(game.shown(std::string(paths::kLeaderboardList) + "/Empty"));
    game.tap(paths::leaderboardTab(0));
    EXPECT_EQ(shownRows(game, paths::kLeaderboardList), ranking);

    // The back key closes it, and a second press quits from the menu as always.
    game.press(engine::Key::Escape);
    game.step(15);
    EXPECT_FALSE(game.shown(paths::kLeaderboard));
    EXPECT_EQ(head(), EnumScreen::NONE);
    EXPECT_TRUE(game.application().quitRequests == 0);
    game.tap(paths::kLeaderboardButton);
    game.step(15);
    game.tap(paths::kLeaderboardClose);
    game.step(15);
    EXPECT_FALSE(game.shown(paths::kLeaderboard));
    EXPECT_EQ(head(), EnumScreen::NONE);
}

TEST_F(Rankings, NoScoreIsStoredForAPlayerWhoIsNotSignedIn) {
    GameServicesPlatform::Select(
        std::make_unique<LocalGameServices>(LocalGameServices::Mode::Fail));
    game.start();
    game.startMode(GameMode::GameMode_Hard);
    finishWith(game, 500);
    EXPECT_EQ(game.label(paths::kGameOverRank), "");
    bool answered = false;
    ScoreStore::Current().Fetch("scores/Hard", 100, [&](bool ok, std::vector<ScoreEntry> rows) {
        answered = ok;
        EXPECT_TRUE(rows.empty());
    });
    EXPECT_TRUE(answered);
}

TEST_F(Rankings, ListRowsAreNumberedByPositionAndNamedByTheirIndex) {
    game.start();
    game.startMode(GameMode::GameMode_Normal);
    game.tap(paths::kPauseButton);
    game.step(15);

    manager().leaderboard_rankers = {{"A", 300}, {"B", 300}, {"C", 100}, {"D", 90}, {"E", 80}};
    manager().ShowLeaderboard();
    const std::vector<Row> rows = {{"1", "A", "300"},
                                   {"2", "B", "300"},
                                   {"3", "C", "100"},
                                   {"4", "D", "90"},
                                   {"5", "E", "80"}};
    EXPECT_EQ(shownRows(game, paths::kPauseRanking), rows);
    EXPECT_NE(game.find(std::string(paths::kPauseRanking) + "/Content/Cell 4"), nullptr);

    // An empty cur_database_ leaves the rankers and the list alone.
    manager().cur_database_.clear();
    manager().ResetChildChanged();
    EXPECT_EQ(manager().leaderboard_rankers.size(), 5u);
    EXPECT_EQ(shownRows(game, paths::kPauseRanking), rows);

    manager().leaderboard_rankers.clear();
    manager().ShowLeaderboard();
    EXPECT_TRUE(shownRows(game, paths::kPauseRanking).empty());
    EXPECT_TRUE(game.shown(std::string(paths::kPauseRanking) + "/Empty"));

    // A fetch with no table ends at once.
    const int fetches = manager().fetchesStarted();
    engine::TaskHandle task = manager().startTask(manager().GetRankers());
    EXPECT_FALSE(task.running());
    EXPECT_EQ(manager().fetchesStarted(), fetches);
}

TEST_F(Rankings, TheModeNumberChoosesTheTable) {
    struct Case {
        int mode;
        const char* before;
        const char* after;
    };
    const std::vector<Case> cases = {{0, "", "scores/Easy"},
                                     {1, "", "scores/Normal"},
                                     {2, "", "scores/Hard"},
                                     {3, "", "scores/Time"},
                                     {7, "", ""},
                                     {-1, "scores/Hard", "scores/Hard"},
                                     {7, "scores/Time", "scores/Time"}};
    game.start();
    for (const Case& c : cases) {
        GuardedPrefs::SetInt(mode_keys::kCurrentMode, c.mode);
        manager().cur_database_ = c.before;
        manager().InitChildChanged();
        EXPECT_EQ(manager().cur_database_, c.after) << c.mode;
    }
}

TEST_F(Rankings, TheRefreshFetchesOnEntryThenAtMostEveryThirtySecondsWhileTheScoreChanges) {
    game.start();
    EXPECT_EQ(manager().fetchesStarted(), 0);
    game.startMode(GameMode::GameMode_Easy);
    game.step(kSecond);
    ASSERT_EQ(manager().fetchesStarted(), 1);

    ScoreManager::Instance().SetValue(40);
    game.step(25 * kSecond);  // under 30 seconds since the first fetch
    EXPECT_EQ(manager().fetchesStarted(), 1);
    game.step(6 * kSecond);
    EXPECT_EQ(manager().fetchesStarted(), 2);

    // An unchanged score fetches nothing more.
    game.step(45 * kSecond);
    EXPECT_EQ(manager().fetchesStarted(), 2);
    ScoreManager::Instance().SetValue(90);
    game.step(2 * kSecond);
    EXPECT_EQ(manager().fetchesStarted(), 3);

    // The pause screen counts as the game; the game-over screen does not.
    game.tap(paths::kPauseButton);
    ScoreManager::Instance().SetValue(95);
    game.step(31 * kSecond);
    EXPECT_EQ(manager().fetchesStarted(), 4);
    EXPECT_EQ(manager().cur_database_, "scores/Easy");
}

TEST_F(Rankings, WhileSignedOutTheRefreshWaitsAndChecksAgainEveryFiveSeconds) {
    auto failing = std::make_unique<LocalGameServices>(LocalGameServices::Mode::Fail);
    GameServicesPlatform::Select(std::move(failing));
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    game.step(kSecond);
    ASSERT_EQ(manager().fetchesStarted(), 1);  // entering the game fetches anyway
    ScoreManager::Instance().SetValue(40);
    game.step(60 * kSecond);
    EXPECT_EQ(manager().fetchesStarted(), 1);

    static_cast<LocalGameServices&>(GameServicesPlatform::Current())
        .SetMode(LocalGameServices::Mode::Succeed);
    GooglePlayGameServices::Instance().Signin();
    ASSERT_TRUE(GooglePlayGameServices::Authorized());
    game.step(5 * kSecond + 1);
    EXPECT_EQ(manager().fetchesStarted(), 2);
}

TEST_F(Rankings, AFetchAnsweringAfterTheGameWasLeftShowsNothing) {
    // A store that answers only when told, as a remote one would.
    struct SlowStore : ScoreStore {
        std::vector<Fetched> waiting;
        void Submit(std::string_view, ScoreEntry, Submitted done) override { done(0); }
        void Fetch(std::string_view, std::size_t, Fetched done) override {
            waiting.push_back(std::move(done));
        }
    };
    auto slow = std::make_unique<SlowStore>();
    SlowStore& store = *slow;
    ScoreStore::Select(std::move(slow));
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    game.step(kSecond);
    ASSERT_EQ(store.waiting.size(), 1u);
    // Answered in time, the rows show at once.
    store.waiting[0](true, {{"late", 10, 0, {}}});
    game.step();
    ASSERT_EQ(manager().leaderboard_rankers.size(), 1u);

    ScoreManager::Instance().SetValue(50);
    game.step(31 * kSecond);
    ASSERT_EQ(store.waiting.size(), 2u);
    game.tap(paths::kPauseButton);
    game.step(2);
    game.tap(paths::kPauseLeave);
    game.step(kSecond);
    EXPECT_TRUE(manager().leaderboard_rankers.empty());
    store.waiting[1](true, {{"stale", 99, 0, {}}});
    game.step(2);
    EXPECT_TRUE(manager().leaderboard_rankers.empty());
    EXPECT_TRUE(
        game.get(paths::kPauseRanking).getComponent<RankingListController>()->data_.empty());
}

}  // namespace
