// The online store where no service answers: a closed port on loopback. What needs a live
// service is in online_service_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/main_queue.hpp"
#include "engine/net/curl_http_client.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/local_score_store.hpp"
#include "services/online_score_store.hpp"
#include "tests/engine_net/peer_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// An address where nothing listens: the port of a server that has just stopped.
std::string closedAddress() {
    // The peer reports its port as its first output line. The return value is built while the peer
    // is still running, and the peer goes out of scope after that, so the caller gets a port that
    // was really assigned but is no longer served.
    PeerProcess peer{{"python3", COLORBALLS_HTTP_PEER}};
    return "http://127.0.0.1:" + peer.firstLine();
}

// Runs the queue's ready callbacks on the test's own thread until done() holds. The condition is
// checked first, so one that already holds returns true without running anything. After the limit
// it returns false, so an answer that never comes fails the test instead of hanging it.
template <class Done>
bool pumpUntil(engine::MainQueue& queue, Done done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        queue.runReady();
        // Requests finish outside this loop, so a short pause gives them time without spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Each test body opens its stores as locals, so they are gone before these members are destroyed.
// The preferences live as long as the fixture, which lets several stores opened in one test stand
// for successive runs of the game.
struct OfflineStore : testing::Test {
    engine::ScopedPrefs prefs{std::make_unique<engine::MemoryPrefStore>()};
    std::shared_ptr<engine::MainQueue> queue = std::make_shared<engine::MainQueue>();
    // Read anew at every open(), so a test can change it to stand for a different service.
    std::string address = closedAddress();

    // The local list and the HTTP client are new each time. Whatever a second store knows about
    // the first one's work must have come through the preferences.
    std::unique_ptr<OnlineScoreStore> open() {
        return std::make_unique<OnlineScoreStore>(
            std::make_unique<LocalScoreStore>(),
            std::make_unique<engine::net::CurlHttpClient>(queue), address);
    }
};

TEST(OnlineScoreStoreUrl, OnlyPlainHttpAddressesAreUsed) {
    struct Case {
        const char* given;
        const char* used;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://scores.example.org/", "https://scores.example.org"},
        {"http://host/base//", "http://host/base"},
        {"", ""},
        {"http://", ""},
        {"ftp://host", ""},
        {"file:///etc/passwd", ""},
        {"HTTP://host", ""},
        {"http://host/a b", ""},
        {"http://host/\n/x", ""},
        {"http://host?x=1", ""},
        {"http://host#frag", ""},
        {"127.0.0.1:8080", ""},
    };
    for (const Case& c : cases) {
        // Names the failing input, since all cases share one expectation.
        SCOPED_TRACE(c.given);
        EXPECT_EQ(OnlineScoreStore::UsableUrl(c.given), c.used);
    }
}

TEST(OnlineScoreStoreUrl, TheCommandLineIsStoredAndAnEmptyOneForgetsIt) {
    engine::ScopedPrefs prefs{std::make_unique<engine::MemoryPrefStore>()};
    EXPECT_EQ(OnlineScoreStore::ChooseUrl(std::nullopt, ""), "");
    EXPECT_EQ(OnlineScoreStore::ChooseUrl(std::nullopt, "http://built.in"), "http://built.in");
    EXPECT_EQ(OnlineScoreStore::ChooseUrl("http://given:1", "http://built.in"), "http://given:1");
    EXPECT_EQ(OnlineScoreStore::ChooseUrl(std::nullopt, "http://built.in"), "http://given:1");
    // An empty string is not the same as nullopt: it erases the stored address and also turns the
    // built-in one off for this call. The next call without a value gets the built-in address
    // again.
    EXPECT_EQ(OnlineScoreStore::ChooseUrl(std::string(), "http://built.in"), "");
    EXPECT_EQ(OnlineScoreStore::ChooseUrl(std::nullopt, "http://built.in"), "http://built.in");
}

TEST(ScoreStoreSpans, SpansStartAtUtcMidnightAndOnMonday) {
    // 2027-01-04 is a Monday; 2027-01-10 07:30 UTC a Sunday.
    constexpr std::int64_t kMonday = 1'799'020'800;  // 2027-01-04T00:00:00Z
    struct Case {
        // Seconds since 1970 in UTC, as are the expected starts. One second before kMonday is
        // still Sunday, so its day starts 86,400 seconds before kMonday and its week a full seven
        // days before. Time 0 needs a start below zero: Monday lies three days earlier, at
        // -259,200, so rounding must go down and not towards zero.
        std::int64_t now;
        ScoreStore::BoardSpan span;
        std::int64_t start;
    };
    const Case cases[] = {
        {kMonday, ScoreStore::BoardSpan::Today, kMonday},
        {kMonday, ScoreStore::BoardSpan::Week, kMonday},
        {kMonday + 86'399, ScoreStore::BoardSpan::Today, kMonday},
        {kMonday - 1, ScoreStore::BoardSpan::Today, kMonday - 86'400},
        {kMonday - 1, ScoreStore::BoardSpan::Week, kMonday - 7 * 86'400},
        {kMonday + 6 * 86'400 + 27'000, ScoreStore::BoardSpan::Week, kMonday},
        {kMonday + 7 * 86'400, ScoreStore::BoardSpan::Week, kMonday + 7 * 86'400},
        {0, ScoreStore::BoardSpan::Week, -3 * 86'400},  // 1970-01-01 was a Thursday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(ScoreStore::SpanStart(c.span, c.now), c.start);
    }
    // The whole list needs a start no later than 0, so that no row with a time of 0 or more is
    // left out.
    EXPECT_LE(ScoreStore::SpanStart(ScoreStore::BoardSpan::All, kMonday), 0);
}

TEST(ScoreStoreSpans, TheLocalListShowsASpansGamesOnly) {
    LocalScoreStore store;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t today = ScoreStore::SpanStart(ScoreStore::BoardSpan::Today, now);
    const std::int64_t week = ScoreStore::SpanStart(ScoreStore::BoardSpan::Week, now);
    store.Submit("scores/Easy", {"old", 900, week - 10, ""}, {});
    // On a Monday the week and the day start at the same second, so week + 1 would not be before
    // today and the row gets the week's start itself. It then counts as one of today's games too.
    store.Submit("scores/Easy", {"week", 500, week + 1 < today ? week + 1 : week, ""}, {});
    store.Submit("scores/Easy", {"today", 100, now, ""}, {});
    // The names are returned right after the call, so this works only because the local store
    // answers before FetchBoard returns.
    const auto shown = [&](ScoreStore::BoardSpan span) {
        std::vector<std::string> names;
        store.FetchBoard("scores/Easy", span, 100, [&](ScoreStore::Board board) {
            EXPECT_TRUE(board.ok);
            EXPECT_FALSE(board.online);
            for (const ScoreEntry& row : board.rows) {
                names.push_back(row.nickname);
            }
        });
        return names;
    };
    EXPECT_EQ(shown(ScoreStore::BoardSpan::All),
              (std::vector<std::string>{"old", "week", "today"}));
    const auto thisWeek = shown(ScoreStore::BoardSpan::Week);
    EXPECT_EQ(thisWeek.front(), "week");
    EXPECT_EQ(thisWeek.back(), "today");
    // Only the last name is checked, because on a Monday the "week" row with its 500 points stands
    // above "today".
    EXPECT_EQ(shown(ScoreStore::BoardSpan::Today).back(), "today");
    EXPECT_EQ(std::count(thisWeek.begin(), thisWeek.end(), "old"), 0);
}

TEST_F(OfflineStore, WithoutTheServiceEverythingFallsBackToTheOwnListAtOnce) {
    auto store = open();
    ASSERT_TRUE(store->Configured());
    EXPECT_FALSE(store->OnlineRankings());
    // The entry carries time 0, yet the board for Today further down must still list it.
    store->Submit("scores/Easy", {"나", 120, 0, ""}, {});

    // Not opted in: the own list, answered in the call, never marked online.
    bool answered = false;
    store->FetchBoard("scores/Easy", ScoreStore::BoardSpan::All, 100, [&](ScoreStore::Board b) {
        answered = true;
        EXPECT_FALSE(b.online);
        ASSERT_EQ(b.rows.size(), 1u);
    });
    EXPECT_TRUE(answered);

    // Opted in, the registration cannot reach the service.
    std::optional<bool> registered;
    store->SetOptedIn(true, "나", [&](bool ok) { registered = ok; });
    // The choice counts at once, before the registration has been answered, and a failed
    // registration does not take it back.
    EXPECT_TRUE(store->OnlineRankings());
    ASSERT_TRUE(pumpUntil(*queue, [&] { return registered.has_value(); }));
    EXPECT_FALSE(*registered);
    EXPECT_FALSE(store->Registered());
    EXPECT_FALSE(store->Reachable());
    EXPECT_FALSE(store->Online());
    // Without a registration there is no game issued by the service to hand out.
    EXPECT_FALSE(store->TakeIssuedGame(0).has_value());

    // The board is asked for, then the own list comes, marked as such.
    std::optional<ScoreStore::Board> board;
    store->FetchBoard("scores/Easy", ScoreStore::BoardSpan::Today, 100,
                      [&](ScoreStore::Board b) { board = std::move(b); });
    ASSERT_TRUE(pumpUntil(*queue, [&] { return board.has_value(); }));
    EXPECT_TRUE(board->ok);
    EXPECT_FALSE(board->online);
    ASSERT_EQ(board->rows.size(), 1u);
    EXPECT_EQ(board->rows[0].score, 120);
}

TEST_F(OfflineStore, FinishedGamesWaitInTheStoredQueueAcrossRuns) {
    {
        auto store = open();
        // No callback is given here; the outcome of the registration does not matter to this test.
        store->SetOptedIn(true, "나");
        std::vector<std::optional<SubmissionPlace>> heard;
        store->SubmitGame({"g1.a", 0, 120, "Q0JSRA=="},
                          [&](std::optional<SubmissionPlace> p) { heard.push_back(p); });
        store->SubmitGame({"g1.b", 1, 80, "Q0JSRA=="},
                          [&](std::optional<SubmissionPlace> p) { heard.push_back(p); });
        // Each caller hears once that its game could not be placed now.
        ASSERT_TRUE(pumpUntil(*queue, [&] { return heard.size() == 2; }));
        EXPECT_FALSE(heard[0].has_value());
        EXPECT_FALSE(heard[1].has_value());
        // A failed attempt answers the caller but leaves the game in the queue, so both are still
        // there to be sent later.
        EXPECT_EQ(store->QueuedSubmissions(), 2u);
        // The run ends here (the quit path drops the store with its requests).
    }
    auto again = open();
    EXPECT_EQ(again->QueuedSubmissions(), 2u);
    EXPECT_TRUE(again->OptedIn());
    // Another service's store neither sends nor shows what belongs to this one.
    {
        const std::string ours = address;
        // Only the path differs, which is enough to make it another service: the queue and the
        // opt-in are tied to the whole address.
        address += "/another";
        auto other = open();
        EXPECT_EQ(other->QueuedSubmissions(), 0u);
        EXPECT_FALSE(other->OptedIn());
        EXPECT_FALSE(other->OnlineRankings());
        // Put back before the next open(), which must find the first service's two games
        // untouched.
        address = ours;
    }
    EXPECT_EQ(open()->QueuedSubmissions(), 2u);
    // A queue written by hand (or by another build) reads as empty rather than as rubbish.
    engine::prefs().setString(OnlineScoreStore::kQueueKey, "[{\"game_id\":1}]");
    EXPECT_EQ(open()->QueuedSubmissions(), 0u);
}

TEST_F(OfflineStore, DeletingWithoutACredentialForgetsEverythingLocally) {
    auto store = open();
    store->SetOptedIn(true, "나");
    store->SubmitGame({"g1.a", 0, 120, "Q0JSRA=="});
    std::optional<bool> deleted;
    store->DeleteOnlineData([&](bool ok) { deleted = ok; });
    // The queue is never run in this test, so the answer has to come from inside the call. With no
    // credential there is nothing to ask the service for, and the local clearing alone counts as
    // success.
    ASSERT_TRUE(deleted.has_value());
    EXPECT_TRUE(*deleted);
    EXPECT_EQ(store->QueuedSubmissions(), 0u);
    EXPECT_FALSE(store->OptedIn());
}

}  // namespace

namespace {

TEST_F(OfflineStore, ARankedGameInPlayIsRememberedAcrossRunsAndSubmittedOnce) {
    // The record id is FNV-1a (64 bits) of the service's game id.
    EXPECT_EQ(OnlineScoreStore::RecordIdOf(""), 0xcbf29ce484222325ULL);
    // One round of the hash: the start value above is XORed with the byte 0x61 and multiplied by
    // the FNV prime 0x100000001b3, modulo 2^64.
    EXPECT_EQ(OnlineScoreStore::RecordIdOf("a"), 0xaf63dc4c8601ec8cULL);
    const std::uint64_t id = OnlineScoreStore::RecordIdOf("g1.abc");
    {
        auto store = open();
        store->SetOptedIn(true, "나");
        store->StartedRankedGame(id, {"g1.abc", 2, 77});
    }
    auto later = open();
    // Asking with a wrong id must not use up the remembered game; the right id still finds it
    // afterwards.
    EXPECT_FALSE(later->TakeRankedGame(id + 1).has_value());
    const std::optional<IssuedGame> game = later->TakeRankedGame(id);
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->gameId, "g1.abc");
    EXPECT_EQ(game->mode, 2);
    EXPECT_FALSE(later->TakeRankedGame(id).has_value());
    // Taking the game also removes it from the preferences, so a later run cannot submit it a
    // second time.
    EXPECT_FALSE(open()->TakeRankedGame(id).has_value());
}

}  // namespace
