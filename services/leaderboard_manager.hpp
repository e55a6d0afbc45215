#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/single_instance.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"
#include "services/score_store.hpp"

namespace engine {
class GameObject;
class TextLabel;
}  // namespace engine
class RankingListController;

// One ranker of a mode's ranking.
struct LeaderboardData {
    std::string name_;
    std::int32_t score_ = 0;
};

// The rankers of the mode being played, shown in the ranking list while the game screen or the
// pause screen is on top. Scores go to the score store (ScoreStore::Current) under "scores/"
// followed by the mode's name. Its start step launches the refresh task CheckScore, which follows
// the screen stack: entering a game fetches the rankers, then at most every 30 seconds while the
// score changes; leaving it empties the list within a second. Registers itself in its creation
// step; with none placed, Instance makes a bare one.
class LeaderboardManager : public engine::Component {
  public:
    static LeaderboardManager& Instance();
    static void resetForTests() { instance_.resetForTests(); }

    // Set in the scene.
    engine::Handle<RankingListController> ranking_controller_;
    engine::Handle<engine::GameObject> firebase_on_btn_;
    engine::Handle<engine::GameObject> firebase_off_btn_;
    // Optional: the list's title, which says when the list is the player's own while online
    // rankings are on (the service could not be asked).
    engine::Handle<engine::TextLabel> sourceText_;

    std::vector<LeaderboardData> leaderboard_rankers;
    std::string cur_database_;

    // Stores a score of the signed-in user in the table of the mode being played
    // ("current_level_mode"). Nothing is stored without an identifier and a nickname. `ranked`
    // (optional) receives the row's rank when the store answers: 1 for the best, 0 when it is not
    // among the kept rows or nothing was stored.
    // Spelled as callers and stored data expect: kept letter for letter, must not be corrected.
    void UpdateSocre(std::string_view userid, std::string_view nickname, std::int32_t score);
    void UpdateSocre(std::string_view userid, std::string_view nickname, std::int32_t score,
                     ScoreStore::Submitted ranked);
    // The same for the game `gameId`: a later result of that game replaces its row.
    void UpdateSocre(std::string_view userid, std::string_view nickname, std::int32_t score,
                     std::string_view gameId, ScoreStore::Submitted ranked);

    // The refresh task and the fetch task (frame tasks, run on this manager).
    engine::Task CheckScore();
    engine::Task GetRankers();

    // cur_database_ from "current_level_mode" (unchanged for a value outside 0 to 3).
    void InitChildChanged();
    // Empties cur_database_, the rankers and the list; nothing when cur_database_ is empty.
    void ResetChildChanged();
    // Fills the list from the rankers: rank = position, so equal scores get consecutive ranks.
    void ShowLeaderboard();

    // Fills `list` with `rankers` in order, rank = position.
    static void FillList(RankingListController& list, const std::vector<LeaderboardData>& rankers);

    // "scores/" followed by the name of `mode` (0 to 3), or empty for any other value.
    static std::string DatabasePath(std::int32_t mode);

    // How long a fetch may take, how often a game's rankers are fetched again at most, and the
    // waits of the refresh task between its checks while signed out or without a score keeper
    // (in seconds).
    static constexpr double kFetchTimeout = 10.0;
    static constexpr double kRefreshInterval = 30.0;
    static constexpr double kPollWait = 1.0;
    static constexpr double kSignedOutWait = 5.0;
    // How often a missing issued game is asked for again while the service does not give one.
    static constexpr double kIssueRetryWait = 30.0;

    // Fetches started so far (tests).
    int fetchesStarted() const { return fetchesStarted_; }

    static single_instance::BareOrPlaced<LeaderboardManager> instance_;

  protected:
    void awake() override;
    void start() override;

  private:
    static engine::Task CheckScoreTask(engine::Handle<LeaderboardManager> manager);
    // With an online store: sends the finished games that wait and keeps an issued game at hand
    // for each mode, whenever the store changes or its wait for a retry is over.
    static engine::Task OnlineTask(engine::Handle<LeaderboardManager> manager);
    static engine::Task GetRankersTask(engine::Handle<LeaderboardManager> manager);
    void showRankers(std::uint64_t serial, ScoreStore::Board board);

    int fetchesStarted_ = 0;
    std::uint64_t fetchSerial_ = 0;
    std::uint64_t shownSerial_ = 0;
};
