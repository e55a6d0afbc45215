// The score writer and the rank cache against a real PostgreSQL (tests/server/with_postgres.py
// starts one and names it in SCORES_TEST_DB): games gathered into one commit, one bad game
// among good ones, places against a count of the stored rows across a day's and a week's end,
// and two instances following each other's games.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "server/board_cache.hpp"
#include "server/codec.hpp"
#include "server/pg.hpp"
#include "server/rank_cache.hpp"
#include "server/score_writer.hpp"
#include "server/store.hpp"

namespace {

using namespace scores;
using namespace std::chrono_literals;

// Sunday 2027-01-03 22:00 UTC: two hours before both a new day and a new ISO week.
constexpr std::int64_t kSundayLate = 1'799'013'600'000;
constexpr std::int64_t kMinute = 60'000;

class Writer : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* db = std::getenv("SCORES_TEST_DB");
        if (!db || !*db) {
            GTEST_SKIP() << "SCORES_TEST_DB names no database (run through with_postgres.py)";
        }
        conninfo_ = db;
        db_ = std::make_unique<pg::Connection>(conninfo_);
        migrate(*db_);
        db_->execScript("TRUNCATE players CASCADE");
    }

    std::string newPlayer() {
        return store::registerPlayer(*db_, sha256(randomBytes(8)), std::nullopt);
    }
    NewSubmission game(const std::string& player, std::int64_t score, std::int64_t atMs,
                       int mode = 0) {
        NewSubmission g;
        g.gameId = "test-" + encodeBase64Url(randomBytes(12));
        g.playerId = player;
        g.mode = mode;
        g.digest = sha256(g.gameId);
        g.score = score;
        g.issuedMs = atMs - 200'000;
        g.submittedMs = atMs;
        return g;
    }
    std::string value(const std::string& sql, pg::Params params = {}) {
        const pg::Result r = db_->exec(sql, params);
        return r.rows() > 0 && !r.isNull(0, 0) ? r.text(0, 0) : "";
    }
    // What the place of `g` is by a count of the stored bests.
    std::int64_t countedPlace(const NewSubmission& g, int span) {
        return std::stoll(
            value("SELECT 1 + count(*) FROM bests WHERE mode = $1::smallint AND span = $2::smallint"
                  " AND span_start = 'epoch'::timestamptz + $3::bigint * interval '1 millisecond'"
                  " AND score >= $4::integer AND player_id <> $5::uuid",
                  pg::Params()
                      .add(std::int64_t{g.mode})
                      .add(std::int64_t{span})
                      .add(spanStarts(g.submittedMs).ms[span])
                      .add(g.score)
                      .add(g.playerId)));
    }
    // Writes `g` and checks its places against a count of the rows made just before.
    WriteOutcome writeCountingPlaces(ScoreWriter& writer, const NewSubmission& g) {
        std::int64_t expected[kSpanCount];
        for (int span = 0; span < kSpanCount; ++span) {
            expected[span] = countedPlace(g, span);
        }
        const WriteOutcome outcome = writer.write(g);
        EXPECT_EQ(outcome.kind, WriteOutcome::Kind::stored);
        for (int span = 0; span < kSpanCount; ++span) {
            EXPECT_EQ(outcome.stored.places[span], expected[span]) << "span " << span;
        }
        return outcome;
    }
    // Holds `player`'s row locked, so that a batch storing a game of theirs waits for it.
    std::unique_ptr<pg::Connection> lockPlayer(const std::string& player) {
        auto gate = std::make_unique<pg::Connection>(conninfo_);
        gate->execScript("BEGIN");
        gate->exec("SELECT 1 FROM players WHERE id = $1::uuid FOR UPDATE",
                   pg::Params().add(player));
        return gate;
    }
    void waitUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "waited in vain";
            std::this_thread::sleep_for(5ms);
        }
    }
    void waitForLockWaiters(int n) {
        waitUntil([&] {
            return value("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'") ==
                   std::to_string(n);
        });
    }

    std::string conninfo_;
    std::unique_ptr<pg::Connection> db_;
};

TEST_F(Writer, GamesArrivingTogetherShareOneCommitAndBadOnesStayAlone) {
    RankCache ranks;
    // One committer, so that the games queue behind the batch held up.
    WriterOptions one;
    one.committers = 1;
    ScoreWriter writer(conninfo_, ranks, one);
    const std::string held = newPlayer();
    const std::string gone = newPlayer();
    std::vector<std::string> players;
    for (int i = 0; i < 20; ++i) {
        players.push_back(newPlayer());
    }

    // The first batch waits on a locked player while twenty games and a repeat queue up.
    auto gate = lockPlayer(held);
    auto first =
        std::async(std::launch::async, [&] { return writer.write(game(held, 500, kSundayLate)); });
    waitForLockWaiters(1);
    std::vector<NewSubmission> games;
    for (std::size_t i = 0; i < players.size(); ++i) {
        games.push_back(game(players[i], 100 + static_cast<std::int64_t>(i), kSundayLate));
    }
    games.push_back(games[3]);  // the same game sent twice at once
    std::vector<std::future<WriteOutcome>> queued;
    for (const auto& g : games) {
        queued.push_back(std::async(std::launch::async, [&, g] { return writer.write(g); }));
    }
    waitUntil([&] { return writer.queued() == games.size(); });
    gate->execScript("COMMIT");
    EXPECT_EQ(first.get().kind, WriteOutcome::Kind::stored);
    int stored = 0;
    int before = 0;
    for (auto& q : queued) {
        const WriteOutcome outcome = q.get();
        stored += outcome.kind == WriteOutcome::Kind::stored;
        before += outcome.kind == WriteOutcome::Kind::storedBefore;
    }
    EXPECT_EQ(stored, 20);
    EXPECT_EQ(before, 1);
    // One transaction stored all twenty.
    EXPECT_EQ(value("SELECT count(*) || ' ' || count(DISTINCT xmin::text) FROM submissions"
                    " WHERE player_id <> $1::uuid",
                    pg::Params().add(held)),
              "20 1");

    // Next: a player deleted while their game's batch waits (the statement saw them, its
    // key check does not), and a row the table refuses (a negative score), among good games.
    gate = lockPlayer(gone);
    auto doomed =
        std::async(std::launch::async, [&] { return writer.write(game(gone, 900, kSundayLate)); });
    waitForLockWaiters(1);
    gate->exec("DELETE FROM players WHERE id = $1::uuid", pg::Params().add(gone));
    gate->execScript("COMMIT");
    EXPECT_EQ(doomed.get().kind, WriteOutcome::Kind::playerGone);

    gate = lockPlayer(held);
    auto blocker =
        std::async(std::launch::async, [&] { return writer.write(game(held, 501, kSundayLate)); });
    waitForLockWaiters(1);
    std::vector<NewSubmission> mixed;
    for (std::size_t i = 0; i < 9; ++i) {
        mixed.push_back(game(players[i], 1000 + static_cast<std::int64_t>(i), kSundayLate));
    }
    mixed.insert(mixed.begin() + 4, game(players[10], -1, kSundayLate));
    mixed.push_back(game(gone, 700, kSundayLate));
    queued.clear();
    for (const auto& g : mixed) {
        queued.push_back(std::async(std::launch::async, [&, g] { return writer.write(g); }));
    }
    waitUntil([&] { return writer.queued() == mixed.size(); });
    gate->execScript("COMMIT");
    EXPECT_EQ(blocker.get().kind, WriteOutcome::Kind::stored);
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        if (mixed[i].score < 0) {
            EXPECT_THROW(queued[i].get(), pg::QueryError);
        } else if (mixed[i].playerId == gone) {
            EXPECT_EQ(queued[i].get().kind, WriteOutcome::Kind::playerGone);
        } else {
            EXPECT_EQ(queued[i].get().kind, WriteOutcome::Kind::stored) << i;
        }
    }
    EXPECT_EQ(value("SELECT count(*) FROM submissions WHERE score >= 1000"), "9");
    EXPECT_EQ(value("SELECT count(*) FROM submissions WHERE player_id = $1::uuid",
                    pg::Params().add(gone)),
              "0");
    // Each of the nine raised their bests in all three spans.
    EXPECT_EQ(value("SELECT count(*) FROM bests WHERE score >= 1000"), "27");
}

TEST_F(Writer, TextsReachTheRowsAsTheyWere) {
    // Every game of the batch travels in arrays: their quoting must keep any text whole.
    RankCache ranks;
    ScoreWriter writer(conninfo_, ranks);
    const std::string p = newPlayer();
    const std::string texts[] = {
        R"(a "quoted" word)",      R"(back\slash \")", "{braces},commas,NULL", "NULL", "",
        "'; DROP TABLE bests; --", "줄\n바꿈 🙂", std::string(200, 'x'),
    };
    for (const std::string& detail : texts) {
        SCOPED_TRACE(detail);
        const NewSubmission g = game(p, 0, kSundayLate);
        const WriteOutcome w =
            writer.write(g, Rejection{"board_mismatch", detail, std::int64_t{-7}});
        ASSERT_EQ(w.kind, WriteOutcome::Kind::stored);
        const auto stored = store::findSubmission(*db_, g.gameId);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->detail, detail);
        EXPECT_EQ(stored->reason, "board_mismatch");
        EXPECT_EQ(stored->replayedScore, -7);
        EXPECT_EQ(stored->digest, g.digest);
    }
    EXPECT_EQ(value("SELECT count(*) FROM bests"), "0");
}

TEST_F(Writer, RejectedGamesAndResendsAreStoredOnce) {
    RankCache ranks;
    ScoreWriter writer(conninfo_, ranks);
    const std::string p = newPlayer();
    const NewSubmission bad = game(p, 0, kSundayLate);
    const WriteOutcome rejected = writer.write(bad, Rejection{"too_fast", "", std::nullopt});
    ASSERT_EQ(rejected.kind, WriteOutcome::Kind::stored);
    EXPECT_FALSE(rejected.stored.accepted);
    EXPECT_EQ(rejected.stored.reason, "too_fast");
    // Accepted now (later, say): the id is used, the first answer stands, no best is made,
    // and the boards the game was placed on are read again, without it.
    const std::int64_t loads = ranks.loads();
    EXPECT_EQ(writer.write(bad).kind, WriteOutcome::Kind::storedBefore);
    const auto found = store::findSubmission(*db_, bad.gameId);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->accepted);
    EXPECT_EQ(value("SELECT count(*) FROM bests"), "0");

    const NewSubmission good = game(p, 321, kSundayLate);
    const WriteOutcome first = writer.write(good);
    // Three boards read for the first placing, and again for this one.
    EXPECT_EQ(ranks.loads(), loads + 2 * kSpanCount);
    ASSERT_EQ(first.kind, WriteOutcome::Kind::stored);
    // A resend of an accepted game changes nothing the cache counts: nothing is read again.
    EXPECT_EQ(writer.write(good).kind, WriteOutcome::Kind::storedBefore);
    const NewSubmission other = game(newPlayer(), 5, kSundayLate);
    EXPECT_EQ(writer.write(other).kind, WriteOutcome::Kind::stored);
    EXPECT_EQ(ranks.loads(), loads + 2 * kSpanCount);
    const auto again = store::findSubmission(*db_, good.gameId);
    ASSERT_TRUE(again);
    for (int span = 0; span < kSpanCount; ++span) {
        EXPECT_EQ(again->places[span], first.stored.places[span]);
    }
    EXPECT_EQ(value("SELECT count(*) FROM submissions"), "3");
}

TEST_F(Writer, PlacesMatchACountOfTheStoredBestsAcrossTheEndOfADayAndAWeek) {
    std::vector<std::string> players;
    for (int i = 0; i < 24; ++i) {
        players.push_back(newPlayer());
    }
    // Bests made before the cache starts: all time, and this week for some.
    db_->exec(
        "INSERT INTO bests (mode, span, span_start, player_id, score, game_id, achieved_at)"
        " SELECT 0, s.span, CASE s.span WHEN 0 THEN 'epoch'::timestamptz ELSE"
        " '2026-12-28T00:00:00Z' END, p.id, 50 + (row_number() OVER ()) * 7 % 300, 'old',"
        " '2027-01-01T00:00:00Z' FROM (SELECT id FROM players LIMIT 12) p,"
        " (VALUES (0::smallint), (1::smallint)) s(span)");
    RankCache ranks;
    ScoreWriter writer(conninfo_, ranks);
    std::mt19937 random(20270104);
    std::int64_t at = kSundayLate;
    // What each board should hold after the run: the highest score per player.
    std::map<std::tuple<std::string, int, int, std::int64_t>, std::int64_t> bests;
    const pg::Result before = db_->exec("SELECT player_id::text, span, score FROM bests");
    for (int i = 0; i < before.rows(); ++i) {
        const int span = static_cast<int>(before.integer(i, 1));
        bests[{before.text(i, 0), 0, span, spanStarts(kSundayLate).ms[span]}] =
            before.integer(i, 2);
    }
    for (int i = 0; i < 240; ++i) {
        // Three hours of games over midnight, Sunday into Monday, then a day later; once a
        // game of a host whose clock is a minute behind, of the day gone by.
        at += i == 200 ? 24 * 60 * kMinute : kMinute;
        const bool late = i == 121;
        const std::string& p = players[random() % players.size()];
        const NewSubmission g =
            game(p, random() % 400, late ? at - 3 * kMinute : at, static_cast<int>(random() % 2));
        {
            SCOPED_TRACE("game " + std::to_string(i) + (late ? " (late)" : ""));
            writeCountingPlaces(writer, g);
        }
        if (HasFailure()) {
            return;
        }
        for (int span = 0; span < kSpanCount; ++span) {
            auto& best = bests[{p, g.mode, span, spanStarts(g.submittedMs).ms[span]}];
            best = std::max(best, g.score);
        }
    }
    // The table holds exactly those bests: none lost to a skipped write, none too high.
    std::map<std::tuple<std::string, int, int, std::int64_t>, std::int64_t> stored;
    const pg::Result r = db_->exec(
        "SELECT player_id::text, mode, span, (extract(epoch FROM span_start) * 1000)::bigint,"
        " score FROM bests");
    for (int i = 0; i < r.rows(); ++i) {
        stored[{r.text(i, 0), static_cast<int>(r.integer(i, 1)), static_cast<int>(r.integer(i, 2)),
                r.integer(i, 3)}] = r.integer(i, 4);
    }
    EXPECT_EQ(stored, bests);
}

TEST_F(Writer, TwoInstancesFollowEachOthersGames) {
    RankCache ranksA;
    RankCache ranksB;
    BoardCache listenA(conninfo_, &ranksA);
    BoardCache listenB(conninfo_, &ranksB);
    waitUntil([&] { return listenA.listening() && listenB.listening(); });
    ScoreWriter a(conninfo_, ranksA);
    ScoreWriter b(conninfo_, ranksB);
    // The boards of the spans now, which the listeners load when they start.
    const std::int64_t now = nowMs();
    std::vector<std::string> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(newPlayer());
    }
    // B holds the boards before A writes, so that only the notices tell it of A's games.
    ASSERT_EQ(b.write(game(players[0], 10, now)).kind, WriteOutcome::Kind::stored);
    for (std::size_t i = 1; i < players.size(); ++i) {
        ASSERT_EQ(a.write(game(players[i], 100 * static_cast<std::int64_t>(i), now)).kind,
                  WriteOutcome::Kind::stored);
    }
    waitUntil([&] { return ranksB.held(0, 2) == 12; });
    const WriteOutcome placed = writeCountingPlaces(b, game(players[0], 550, now + kMinute));
    for (int span = 0; span < kSpanCount; ++span) {
        EXPECT_EQ(placed.stored.places[span], 7);  // 600 … 1100 above it
    }
    // A deleted player leaves both instances' boards.
    ASSERT_TRUE(store::deletePlayer(*db_, players[11]));
    waitUntil([&] { return ranksA.held(0, 0) == 11 && ranksB.held(0, 0) == 11; });
    const WriteOutcome after = a.write(game(players[1], 1050, now + 2 * kMinute));
    EXPECT_EQ(after.stored.places[0], 1);
}

TEST_F(Writer, NoticesPatchTheBoardsAndListeningAgainReadsWhatTheyMissed) {
    RankCache ranks;
    ScoreWriter writer(conninfo_, ranks);
    // Another instance's cache that hears no notice but those handed to it here.
    RankCache other;
    other.listening(*db_);
    std::vector<std::string> players;
    for (int i = 0; i < 6; ++i) {
        players.push_back(newPlayer());
    }
    const std::int64_t now = nowMs();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(writer.write(game(players[static_cast<std::size_t>(i)], 10 + i, now)).kind,
                  WriteOutcome::Kind::stored);
    }
    EXPECT_EQ(other.held(0, 0), 0);
    other.listening(*db_);  // as after a break in listening
    EXPECT_EQ(other.held(0, 0), 5);
    EXPECT_EQ(other.held(0, 2), 5);

    // A raised best (two in one notice, one of a day gone by) and a deleted player.
    other.notice("b 0 " + players[5] + " 99 " + std::to_string(now) + ";b 0 " + players[0] +
                 " 98 " + std::to_string(now - 2LL * 24 * 3600 * 1000));
    EXPECT_EQ(other.held(0, 0), 6);
    EXPECT_EQ(other.held(0, 2), 6);  // today holds only the game of today
    other.notice("d " + players[1]);
    EXPECT_EQ(other.held(0, 0), 5);
    pg::Connection c(conninfo_);
    NewSubmission probe = game(players[2], 50, now);
    // 99 and 98 are above 50, the deleted 11 is not counted, 10 13 14 are below.
    EXPECT_EQ(other.place(c, probe).places[0], 3);

    // Text that is no notice of ours, or a bare mode: the boards are read again before use.
    const std::string raise = "b 0 " + players[5] + " 99 " + std::to_string(now);
    for (const char* payload : {"0", "b 0 not-a-player 5 5", "", "garbage;b"}) {
        SCOPED_TRACE(payload);
        other.notice(raise);
        other.notice(payload);
        // Read again from the rows, which hold the five games only (the deletion and the 99
        // were notices alone): 12 and 14 rank above 12, the 99 no more.
        probe = game(players[3], 12, now);
        EXPECT_EQ(other.place(c, probe).places[0], 3);
    }
}

TEST(BoardNotices, NameTheModesTheyChange) {
    const std::string p = "3f0c8a52-8d0e-4c53-9f5e-1b2a6f2d7c11";
    const std::pair<std::string, int> cases[] = {
        {"2", 2},
        {"b 1 " + p + " 500 1799013600000", 1},
        {"b 3 " + p + " 5 1;b 3 " + p + " 6 1", 3},
        {"b 1 " + p + " 5 1;b 2 " + p + " 6 1", -1},
        {"d " + p, -1},
        {"*", -1},
        {"7", -1},
        {"", -1},
    };
    for (const auto& [payload, mode] : cases) {
        EXPECT_EQ(noticeMode(payload), mode) << payload;
    }
}

TEST(ScoreLadder, CountsScoresAtLeastAGivenOneThroughSplitsAndRemovals) {
    ScoreLadder ladder;
    std::multiset<std::int64_t> plain;
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t score = random() % 5000;
        if (i % 3 == 2 && !plain.empty()) {
            const auto it = plain.lower_bound(score);
            const std::int64_t gone = it == plain.end() ? *plain.begin() : *it;
            ASSERT_TRUE(ladder.erase(gone));
            plain.erase(plain.find(gone));
        } else {
            ladder.insert(score);
            plain.insert(score);
        }
        if (i % 97 == 0) {
            const std::int64_t probe = random() % 5200;
            ASSERT_EQ(ladder.countAtLeast(probe),
                      std::distance(plain.lower_bound(probe), plain.end()));
        }
    }
    EXPECT_EQ(ladder.size(), static_cast<std::int64_t>(plain.size()));
    EXPECT_FALSE(ladder.erase(99999));
}

}  // namespace
