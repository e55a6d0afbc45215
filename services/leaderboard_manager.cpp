/*
 * Keeps the ranking list in step with the game on screen and passes scores to the score store.
 * start launches a refresh task that follows the screen stack and the score, and with an online
 * store a second task that sends queued results and prepares issued games. cur_database_ links the
 * steps: entering a game sets it, each fetch copies it and compares it again before showing rows,
 * and leaving the game clears it. The tasks hold the manager by handle and test it after their
 * waits, because it can go away meanwhile.
 */
#include "services/leaderboard_manager.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "common/game_enums.hpp"
#include "common/mode_keys.hpp"
#include "common/modes.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/task.hpp"
#include "engine/text_label.hpp"
#include "engine/time.hpp"
#include "flow/flow_links.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/google_play_game_services.hpp"
#include "services/online_score_store.hpp"
#include "services/ranking_list_controller.hpp"

single_instance::BareOrPlaced<LeaderboardManager> LeaderboardManager::instance_;

namespace {

constexpr const char* kPathPrefix = "scores/";

// The pause screen counts as the game, so pausing neither empties the list nor causes a new entry
// fetch on return.
bool gameOnScreen() {
    const EnumScreen head = flowLinks().screenStack().getScreenHead();
    return head == EnumScreen::GAME || head == EnumScreen::GAME_PAUSE;
}

}  // namespace

LeaderboardManager& LeaderboardManager::Instance() {
    return instance_.get();
}

void LeaderboardManager::awake() {
    instance_ = this;
}

void LeaderboardManager::start() {
    for (const auto* button : {&firebase_on_btn_, &firebase_off_btn_}) {
        if (engine::GameObject* object = button->get()) {
            object->setActive(false);
        }
    }
    startTask(CheckScore());
    if (OnlineScoreStore::Active() != nullptr) {
        startTask(OnlineTask(this));
    }
}

engine::Task LeaderboardManager::OnlineTask(engine::Handle<LeaderboardManager> manager) {
    while (manager) {
        // Looked up anew on each pass, since the store may have changed or gone during the wait.
        OnlineScoreStore* store = OnlineScoreStore::Active();
        if (store == nullptr) {
            co_return;
        }
        store->SendQueued();
        store->PrepareIssuedGames();
        double wait = -1.0;  // until the store changes
        if (store->QueuedSubmissions() > 0) {
            const auto retry = store->RetryWait();
            // The count is divided by 1000 to get seconds, with a floor that keeps the loop from
            // spinning: 200 gives 0.2 and waits 0.5, 4000 waits 4. Queued results take precedence,
            // so a missing issued game sets the wait only when the queue is empty.
            wait = std::max(0.5, static_cast<double>(retry.count()) / 1000.0);
        } else if (store->OnlineRankings()) {
            for (const modes::ModeInfo& mode : modes::all()) {
                if (!store->HasIssuedGame(mode.number)) {
                    wait = kIssueRetryWait;
                }
            }
        }
        // A store that goes away wakes the wait (its signal ends with it).
        co_await engine::waitAny({&store->changed()}, wait);
    }
}

// The empty result for an unknown mode is what callers test to mean that there is no table.
std::string LeaderboardManager::DatabasePath(std::int32_t mode) {
    const modes::ModeInfo* row = modes::find(mode);
    return row != nullptr ? std::string(kPathPrefix) + row->key : std::string();
}

void LeaderboardManager::UpdateSocre(std::string_view userid, std::string_view nickname,
                                     std::int32_t score) {
    UpdateSocre(userid, nickname, score, {});
}

void LeaderboardManager::UpdateSocre(std::string_view userid, std::string_view nickname,
                                     std::int32_t score, ScoreStore::Submitted ranked) {
    UpdateSocre(userid, nickname, score, {}, std::move(ranked));
}

void LeaderboardManager::UpdateSocre(std::string_view userid, std::string_view nickname,
                                     std::int32_t score, std::string_view gameId,
                                     ScoreStore::Submitted ranked) {
    // A missing mode setting reads as -1, which matches no mode, so the path is empty and nothing
    // is stored.
    const std::string path = DatabasePath(GuardedPrefs::GetInt(mode_keys::kCurrentMode, -1));
    if (userid.empty() || nickname.empty() || path.empty()) {
        if (ranked) {
            // The refusal is answered inside this call, so a caller must be ready for `ranked` to
            // run before UpdateSocre returns.
            ranked(0);
        }
        return;
    }
    ScoreStore::Current().Submit(
        path, ScoreEntry{std::string(nickname), score, 0, std::string(gameId)}, std::move(ranked));
}

void LeaderboardManager::InitChildChanged() {
    const std::string path = DatabasePath(GuardedPrefs::GetInt(mode_keys::kCurrentMode, -1));
    if (!path.empty()) {
        cur_database_ = path;
    }
}

void LeaderboardManager::ResetChildChanged() {
    if (cur_database_.empty()) {
        return;
    }
    // Clearing the path also shuts out a fetch still under way: its own copy no longer matches, so
    // late rows cannot refill the emptied list.
    cur_database_.clear();
    leaderboard_rankers.clear();
    ShowLeaderboard();
}

void LeaderboardManager::ShowLeaderboard() {
    if (RankingListController* list = ranking_controller_.get()) {
        FillList(*list, leaderboard_rankers);
    }
}

void LeaderboardManager::FillList(RankingListController& list,
                                  const std::vector<LeaderboardData>& rankers) {
    // Nothing is sorted here: the rankers must already be in rank order, and scores 50, 50, 30 are
    // listed as 1, 2, 3.
    list.BeginAddData();
    std::int32_t position = 1;
    for (const LeaderboardData& ranker : rankers) {
        list.AddData(RankingMemberData{ranker.name_, position, ranker.score_});
        ++position;
    }
    list.EndAddData();
}

engine::Task LeaderboardManager::CheckScore() {
    return CheckScoreTask(this);
}

engine::Task LeaderboardManager::GetRankers() {
    return GetRankersTask(this);
}

void LeaderboardManager::showRankers(std::uint64_t serial, ScoreStore::Board board) {
    // An older fetch that answers after a newer one changes nothing.
    if (serial <= shownSerial_) {
        return;
    }
    // With fetches 1 and 2 under way, an answer to 2 sets this to 2 and a later answer to 1 is
    // dropped; answers in order are both shown.
    shownSerial_ = serial;
    leaderboard_rankers.clear();
    leaderboard_rankers.reserve(board.rows.size());
    for (ScoreEntry& row : board.rows) {
        leaderboard_rankers.push_back(LeaderboardData{std::move(row.nickname), row.score});
    }
    if (engine::TextLabel* title = sourceText_.get()) {
        // The title is marked only when the store offers online rankings but this board did not
        // come from them; with online rankings off, own records are the normal case and need no
        // mark.
        const bool local = ScoreStore::Current().OnlineRankings() && !board.online;
        std::string text = texts::get(TextKey::PauseRankingTitle);
        if (local) {
            text += " · ";
            text += texts::get(TextKey::OwnRecords);
        }
        title->setText(text);
    }
    ShowLeaderboard();
}

engine::Task LeaderboardManager::GetRankersTask(engine::Handle<LeaderboardManager> manager) {
    if (!manager || manager->cur_database_.empty()) {
        co_return;
    }
    const std::string path = manager->cur_database_;
    // Numbers start at 1, above the initial shownSerial_ of 0, so the first answer is accepted.
    const std::uint64_t serial = ++manager->fetchSerial_;
    ++manager->fetchesStarted_;
    // The store may answer inside the call or frames later; the answer outlives this task.
    struct Answer {
        std::optional<ScoreStore::Board> board;
        bool failed = false;
        engine::TaskSignal arrived;
    };
    auto answer = std::make_shared<Answer>();
    ScoreStore::Current().FetchBoard(path, ScoreStore::BoardSpan::All, ScoreStore::kKeptRows,
                                     [answer](ScoreStore::Board board) {
                                         if (board.ok) {
                                             answer->board = std::move(board);
                                         } else {
                                             // A failure ends the wait at once instead of using up
                                             // the time limit, and the rows already shown stay.
                                             answer->failed = true;
                                         }
                                         answer->arrived.notify();
                                     });
    const double deadline = engine::Time::time() + kFetchTimeout;
    // The answer is tested before the first wait because the store may have called back already,
    // and that notification woke no one. Each further wait gets only the time left: with a
    // deadline of 110, waking at 104 without an answer waits 6 more seconds.
    while (!answer->board.has_value() && !answer->failed && engine::Time::time() < deadline) {
        co_await answer->arrived.wait(deadline - engine::Time::time());
        if (!manager) {
            co_return;
        }
    }
    // Rows of a mode that is no longer on screen are not shown; an answer after the fetch
    // limit finds no one waiting.
    if (answer->board.has_value() && manager && manager->cur_database_ == path) {
        manager->showRankers(serial, std::move(*answer->board));
    }
}

// The steps of the refresh as the screens, the sign-in and the score allow. Where it would check
// again after a second, it waits for a change of the screens (or of the score) instead, which
// comes within that second and lets a still window sleep.
engine::Task LeaderboardManager::CheckScoreTask(engine::Handle<LeaderboardManager> manager) {
    double lastUpdate = engine::Time::time();
    std::int32_t lastScore = 0;
    bool inGame = false;
    while (manager) {
        engine::TaskSignal& screens = flowLinks().screenStack().changed();
        if (!gameOnScreen()) {
            if (inGame) {
                manager->ResetChildChanged();
            }
            // Back to 0 so that the next game, starting at score 0, does not look like a change
            // right after its entry fetch.
            lastScore = 0;
            inGame = false;
            co_await screens.wait();
            continue;
        }
        if (!inGame) {
            manager->InitChildChanged();
            inGame = true;
            // The entry fetch needs no sign-in; only the later refreshes below check for a user.
            // Fetches run as tasks of their own, so this loop keeps watching the screens while an
            // answer is pending.
            manager->startTask(manager->GetRankers());
            lastUpdate = engine::Time::time();
        }
        ScoreManager* scores = ScoreManager::Registered();
        const std::int32_t score = scores != nullptr ? scores->Score() : 0;
        // An unchanged score fetches nothing, however long it stays: sleep until it changes.
        if (score == lastScore && scores != nullptr) {
            co_await engine::waitAny({&screens, &scores->changed()});
            continue;
        }
        const double since = engine::Time::time() - lastUpdate;
        // Entered at 100 s, a score change at 105 s waits the remaining 25 s and is fetched at
        // about 130 s. Score changes do not wake this wait, as no fetch could start earlier; a
        // screen change does.
        if (since < kRefreshInterval) {
            co_await engine::waitAny({&screens}, kRefreshInterval - since);
            continue;
        }
        const GooglePlayGameServices* services = GooglePlayGameServices::Registered();
        if (services == nullptr || services->GetUID().empty() || services->GetNickName().empty()) {
            // Neither signal tells of a sign-in, so it is looked for again at this interval.
            co_await engine::waitAny({&screens}, kSignedOutWait);
            continue;
        }
        // Reached with an equal score only when no score keeper is registered: there is no change
        // signal to sleep on, so the loop polls.
        if (score == lastScore) {
            co_await engine::waitAny({&screens}, kPollWait);
            continue;
        }
        manager->startTask(manager->GetRankers());
        lastUpdate = engine::Time::time();
        // Remembers the score this fetch was made for; the next refresh needs a different one.
        lastScore = score;
    }
}
