/*
 * Checks the local ranking list, both in memory and as a table inside the preference file. The
 * helpers submit and fetch turn the store's callbacks into return values, which relies on the
 * store answering within the call. The file tests start from a data directory that already holds
 * two preferences, then edit, lock, replace or damage the file from outside the store. They check
 * which rows survive, what rank a new game gets and how many warnings are logged. Most of them end
 * by closing the store and reading the preferences back, because both kinds of data share one
 * file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prefs/sqlite_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/local_score_store.hpp"
#include "services/nickname.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/unprivileged.hpp"

namespace {

constexpr const char* kEasy = "scores/Easy";

// Returns the rank the store reports, counted from 1. A 0 means the store gave no place, and -1
// would mean that the callback did not run before Submit returned.
int submit(ScoreStore& store, const std::string& path, const std::string& name, int score,
           std::int64_t time = 0, const std::string& gameId = {}) {
    int rank = -1;
    store.Submit(path, ScoreEntry{name, score, time, gameId}, [&](int r) { rank = r; });
    return rank;
}

// Asks for as many rows as a table keeps, so the result is the whole board. An empty result alone
// does not tell an empty board from a failed read; pass ok to learn which it was.
std::vector<ScoreEntry> fetch(ScoreStore& store, const std::string& path, bool* ok = nullptr) {
    std::vector<ScoreEntry> out;
    bool answered = false;
    store.Fetch(path, ScoreStore::kKeptRows, [&](bool good, std::vector<ScoreEntry> rows) {
        answered = true;
        if (ok != nullptr) {
            *ok = good;
        }
        out = std::move(rows);
    });
    EXPECT_TRUE(answered);
    return out;
}

// Leaves out times and game ids, since a row submitted without an id gets one the test cannot
// predict.
std::vector<std::pair<std::string, int>> names(const std::vector<ScoreEntry>& rows) {
    std::vector<std::pair<std::string, int>> out;
    for (const ScoreEntry& row : rows) {
        out.emplace_back(row.nickname, row.score);
    }
    return out;
}

// Score decides first, then the earlier time, then the order of arrival. C has the earliest time
// but the lowest score and so comes third, while A and B are equal in both and keep the order in
// which they came. Each board ranks on its own, so E is first with a single point.
TEST(LocalScoreStore, RanksByScoreThenEarlierGamesFirst) {
    LocalScoreStore store;
    EXPECT_EQ(submit(store, kEasy, "A", 300, 1000), 1);
    EXPECT_EQ(submit(store, kEasy, "B", 300, 1000), 2);  // a tie goes after the earlier row
    EXPECT_EQ(submit(store, kEasy, "C", 100, 900), 3);
    EXPECT_EQ(submit(store, kEasy, "D", 500, 1100), 1);
    EXPECT_EQ(submit(store, "scores/Hard", "E", 1, 1100), 1);
    EXPECT_EQ(names(fetch(store, kEasy)), (std::vector<std::pair<std::string, int>>{
                                              {"D", 500}, {"A", 300}, {"B", 300}, {"C", 100}}));
    bool ok = false;
    EXPECT_TRUE(fetch(store, "scores/Normal", &ok).empty());
    // A board nobody has played on is an empty success, not an error.
    EXPECT_TRUE(ok);
}

TEST(LocalScoreStore, KeepsTheBestHundredRowsOfATable) {
    LocalScoreStore store;
    // Fills the table exactly with the scores 1 to 100, so the next row that gets in must push one
    // out.
    for (int score = 1; score <= 100; ++score) {
        submit(store, kEasy, "P", score, 1000);
    }
    submit(store, "scores/Time", "T", 5, 1000);
    EXPECT_EQ(submit(store, kEasy, "Low", 0, 1000), 0);  // not among the best 100
    EXPECT_EQ(submit(store, kEasy, "Top", 1000, 1000), 1);
    const std::vector<ScoreEntry> rows = fetch(store, kEasy);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front().nickname, "Top");
    EXPECT_EQ(rows.back().score, 2);  // 1 and 0 were dropped
    // The limit counts per board: a full Easy table does not cost the Time board its only row.
    EXPECT_EQ(fetch(store, "scores/Time").size(), 1u);
}

TEST(LocalScoreStore, NicknamesAreStoredCutAndClean) {
    struct Case {
        const char* what;
        std::string raw;
        std::string stored;
    };
    // The length limit counts characters, not bytes, so a three-byte character uses one place and
    // leaves room for kMaxNicknameLength - 1 letters. A broken sequence loses only its bad bytes:
    // the "(" after the stray lead byte stays. The spaces around "evil" go as well as the
    // override. That literal is split in two because the "e" would otherwise be read as part of
    // the hex escape before it.
    const std::vector<Case> cases = {
        {"control characters", "\x01Kim\n\tLee\x7f\xc2\x85", "KimLee"},
        {"10,000 characters", std::string(10'000, 'x'), std::string(kMaxNicknameLength, 'x')},
        {"cut on a whole character", std::string() + "\xea\xb0\x80" + std::string(30, 'y'),
         "\xea\xb0\x80" + std::string(kMaxNicknameLength - 1, 'y')},
        {"invalid bytes", "a\xff\xc3(b\xe2\x80", "a(b"},
        {"direction overrides and spaces",
         "  \xe2\x80\xae"
         "evil  ",
         "evil"},
    };
    for (const Case& c : cases) {
        LocalScoreStore store;
        EXPECT_EQ(submit(store, kEasy, c.raw, 10), 1) << c.what;
        const std::vector<ScoreEntry> rows = fetch(store, kEasy);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0].nickname, c.stored) << c.what;
    }
    LocalScoreStore store;
    // A name with nothing left after the filtering, or an empty board name, is refused with rank 0
    // and leaves no row.
    EXPECT_EQ(submit(store, kEasy, "\x01\x02 ", 10), 0);
    EXPECT_EQ(submit(store, "", "name", 10), 0);
    EXPECT_TRUE(fetch(store, kEasy).empty());
    // The ellipsis counts towards the limit: three characters cut to two leave one and the
    // ellipsis. A name that just fits stays as it is.
    EXPECT_EQ(ShortNickname("\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80", 2), "\xea\xb0\x80…");
    EXPECT_EQ(ShortNickname("ab", 2), "ab");
}

// The store in the preference file of a data directory, next to stored preferences.
class ScoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories. Remains of an earlier run are removed before the file is made.
        dir_ = std::filesystem::temp_directory_path() /
               ("cb_scores_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        // Closed again when SetUp returns, so a test starts with no connection to the file but its
        // own.
        engine::SqlitePrefStore prefs(dir_);
        prefs.setInt("Easy", 4200);
        prefs.setString("SaveData", "kept");
        ASSERT_TRUE(prefs.save());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path file() const { return dir_ / engine::SqlitePrefStore::kFileName; }

    // Works through a connection of its own, so the change reaches the file as one made by another
    // program would, even while a store has it open.
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        // The message stays null when the statement succeeds, and sqlite3_free accepts null.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The preferences come back whole from the same file, which was never moved aside.
    void expectPreferencesUntouched() {
        // Callers drop their score store first, so that this is a fresh opening of the file after
        // the store's own closing work.
        engine::SqlitePrefStore prefs(dir_);
        EXPECT_TRUE(prefs.persistent());
        EXPECT_EQ(prefs.getInt("Easy"), 4200);
        EXPECT_EQ(prefs.getString("SaveData"), "kept");
        // Finding no file with "damaged" in its name shows that the preference store did not give
        // up on the file and start another.
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
                << entry.path();
        }
    }

    std::filesystem::path dir_;
};

TEST_F(ScoreFile, RowsLastInTheFileAndARowEditedByHandIsLeftOut) {
    {
        // The block closes the store before the file is read with plain SQL.
        auto store = LocalScoreStore::OpenFile(file());
        EXPECT_EQ(submit(*store, kEasy, "A", 100, 1000), 1);
        EXPECT_EQ(submit(*store, kEasy, "B", 50, 1001), 2);
        EXPECT_EQ(submit(*store, kEasy, "C", 10, 1002), 3);
    }
    // Each row is signed as a preference value is: type tag "score" and the row's text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  db, "SELECT used_key, check_digest, game_id FROM score_rows WHERE nickname='A'",
                  -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const int index = sqlite3_column_int(statement, 0);
    // The text belongs to the statement and is lost when it is finalized, so it is copied into a
    // string here.
    const std::string digest = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    // A row submitted without a game id gets one of its own.
    const std::string gameId = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    sqlite3_finalize(statement);
    EXPECT_EQ(gameId.size(), 32u);
    sqlite3_close(db);
    const GuardedPrefsKeys& keys = GuardedPrefs::Keys();
    // The index comes out of the file and picks one of five keys below, so it is checked before it
    // is used.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 5);
    // The signed text joins board, nickname, score, time and game id with underscores. A change to
    // any one of them without a new digest makes the row invalid.
    EXPECT_EQ(digest, GuardedPrefs::Md5("score_" + keys.privateKey + "_" +
                                        keys.keys[static_cast<std::size_t>(index)] +
                                        "_scores/Easy_A_100_1000_" + gameId));

    exec(
        "UPDATE score_rows SET score = 9999 WHERE nickname = 'B';"
        "UPDATE score_rows SET nickname = 'Z' WHERE nickname = 'C'");
    auto store = LocalScoreStore::OpenFile(file());
    // B's raised score and C's new name no longer match their digests, so both rows disappear and
    // only A remains.
    EXPECT_EQ(names(fetch(*store, kEasy)), (std::vector<std::pair<std::string, int>>{{"A", 100}}));
    // The edited rows take no place in the ranking.
    EXPECT_EQ(submit(*store, kEasy, "D", 60, 1003), 2);
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, ATableOfAnotherLayoutIsRebuiltEmptyWithOneWarning) {
    exec("CREATE TABLE score_rows(board TEXT, who TEXT)");
    // Starts after the table was put in place and before the store opens, so it hears exactly what
    // the opening reports.
    test_support::LogCapture log;
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    bool ok = false;
    EXPECT_TRUE(fetch(*store, kEasy, &ok).empty());
    EXPECT_TRUE(ok);
    // The rebuilt table works like a new one, and using it brings no second warning.
    EXPECT_EQ(submit(*store, kEasy, "A", 5, 1000), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, ATableThatGoesMissingWhileOpenIsRebuiltWithOneWarning) {
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(submit(*store, kEasy, "A", 5, 1000), 1);
    // Takes the table away under the open store, which finds out at its next submission.
    exec("DROP TABLE score_rows");
    test_support::LogCapture log;
    // Rank 1 shows that the new table starts empty. A's row went with the dropped one, but the
    // submission that met the problem is not lost.
    EXPECT_EQ(submit(*store, kEasy, "B", 7, 1001), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(names(fetch(*store, kEasy)), (std::vector<std::pair<std::string, int>>{{"B", 7}}));
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, AFileThatCannotBeOpenedKeepsTheScoresInMemory) {
    test_support::LogCapture log;
    // The parent directory does not exist, and the store must not create it. It works from memory
    // instead, so the game can still rank and show its scores.
    auto store = LocalScoreStore::OpenFile(dir_ / "missing" / "prefs.sqlite3");
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(submit(*store, kEasy, "A", 5), 1);
    EXPECT_EQ(fetch(*store, kEasy).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

// A game is known by its board and id together. The latest result counts even when it is worse:
// game-a goes from 300 to 500 and then down to 100, and ends below B's 200.
TEST(LocalScoreStore, OneGameIsOneRowItsLaterResultReplacingTheEarlier) {
    LocalScoreStore store;
    EXPECT_EQ(submit(store, kEasy, "A", 300, 1000, "game-a"), 1);
    EXPECT_EQ(submit(store, kEasy, "B", 200, 1001, "game-b"), 2);
    // The continued game: a later result of game-a, above and then below B.
    EXPECT_EQ(submit(store, kEasy, "A", 500, 1005, "game-a"), 1);
    EXPECT_EQ(submit(store, kEasy, "A", 100, 1009, "game-a"), 2);
    // The same id on another board is another row.
    EXPECT_EQ(submit(store, "scores/Hard", "A", 50, 1010, "game-a"), 1);
    const std::vector<ScoreEntry> rows = fetch(store, kEasy);
    EXPECT_EQ(names(rows), (std::vector<std::pair<std::string, int>>{{"B", 200}, {"A", 100}}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].gameId, "game-a");
    // The time moves along with the score, so the row carries the time of the result it shows.
    EXPECT_EQ(rows[1].time, 1009);
    EXPECT_EQ(fetch(store, "scores/Hard").size(), 1u);
}

TEST_F(ScoreFile, ACopiedRowIsCountedOnce) {
    {
        auto store = LocalScoreStore::OpenFile(file());
        EXPECT_EQ(submit(*store, kEasy, "A", 100, 1000, "game-a"), 1);
        EXPECT_EQ(submit(*store, kEasy, "B", 50, 1001), 2);
    }
    // Rows from before game ids, signed without one: the same row twice, and another.
    for (const char* name : {"Old", "Old", "Older"}) {
        // Must equal the 3 written as used_key in the INSERT, or the digest would be checked
        // against a different key. An empty id in the digest stands for a row that has none.
        const int index = 3;
        const std::string digest =
            LocalScoreStore::RowDigest(index, kEasy, name, 70, 900, std::string_view{});
        exec(std::string("INSERT INTO score_rows(board, nickname, score, time, used_key, "
                         "check_digest) VALUES('scores/Easy', '") +
             name + "', 70, 900, 3, '" + digest + "')");
    }
    // Every row copied as it is, and copies moved to another board or given another id.
    exec(
        "INSERT INTO score_rows(board, nickname, score, time, used_key, check_digest, game_id)"
        "  SELECT board, nickname, score, time, used_key, check_digest, game_id FROM score_rows;"
        "INSERT INTO score_rows(board, nickname, score, time, used_key, check_digest, game_id)"
        "  SELECT 'scores/Hard', nickname, score, time, used_key, check_digest, game_id"
        "  FROM score_rows WHERE nickname = 'A';"
        "INSERT INTO score_rows(board, nickname, score, time, used_key, check_digest, game_id)"
        "  SELECT board, nickname, score, time, used_key, check_digest, 'other'"
        "  FROM score_rows WHERE nickname = 'A' LIMIT 1");
    auto store = LocalScoreStore::OpenFile(file());
    const std::vector<ScoreEntry> rows = fetch(*store, kEasy);
    // The table now holds 13 rows: five written first, the same five copied, two moved to Hard and
    // one given another id. Exact copies still have a valid digest, so they must be recognised as
    // repeats. The moved and renamed ones fail because the digest covers board and id. Four rows
    // are left, with the two "Old" entries counted as one.
    EXPECT_EQ(names(rows), (std::vector<std::pair<std::string, int>>{
                               {"A", 100}, {"Old", 70}, {"Older", 70}, {"B", 50}}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].gameId, "");  // older rows stay readable, without an id
    EXPECT_TRUE(fetch(*store, "scores/Hard").empty());
    // The copies take no place either.
    EXPECT_EQ(submit(*store, kEasy, "C", 60, 1002), 4);
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, ATableFromBeforeGameIdsKeepsItsRowsAndTakesNewOnes) {
    exec(
        "CREATE TABLE score_rows("
        "  id INTEGER PRIMARY KEY, board TEXT NOT NULL, nickname TEXT NOT NULL,"
        "  score INTEGER NOT NULL, time INTEGER NOT NULL, used_key INTEGER NOT NULL,"
        "  check_digest TEXT NOT NULL);"
        "CREATE INDEX score_rows_rank ON score_rows(board, score DESC, time, id);"
        "INSERT INTO score_rows(board, nickname, score, time, used_key, check_digest) VALUES"
        "  ('scores/Easy', 'Old', 70, 900, 1, '" +
        LocalScoreStore::RowDigest(1, kEasy, "Old", 70, 900, std::string_view{}) + "')");
    test_support::LogCapture log;
    auto store = LocalScoreStore::OpenFile(file());
    // The old table has no column for game ids, yet it must take a row with one, and then replace
    // that row when the same game reports 90.
    EXPECT_EQ(submit(*store, kEasy, "New", 80, 1000, "game-n"), 1);
    EXPECT_EQ(submit(*store, kEasy, "New", 90, 1001, "game-n"), 1);
    EXPECT_EQ(names(fetch(*store, kEasy)),
              (std::vector<std::pair<std::string, int>>{{"New", 90}, {"Old", 70}}));
    // Unlike a table of an unknown layout, this one is carried forward with its rows, so there is
    // nothing to warn about.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, ARowThatCannotBeWrittenIsKeptAndWrittenAtTheNextSaveThatCan) {
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(submit(*store, kEasy, "A", 100, 1000, "game-a"), 1);
    test_support::LogCapture log;
    {
        // Another connection holds the file's write lock, as a full disk would refuse the row.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
        // Takes the write lock at once without changing anything. Others can still read, which is
        // why A's row keeps counting in the ranks below.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Counted where it would stand, kept, and reported once for both.
        EXPECT_EQ(submit(*store, kEasy, "B", 300, 1001, "game-b"), 1);
        EXPECT_EQ(submit(*store, kEasy, "C", 50, 1002, "game-c"), 3);
        EXPECT_EQ(submit(*store, kEasy, "C", 200, 1003, "game-c"), 2);  // replaces its kept row
        // Three submissions but two games: C's second result took the place of its first while
        // both were waiting.
        EXPECT_EQ(store->PendingCount(), 2u);
        EXPECT_FALSE(store->SavePending());
        EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
        // Kept rows are merged with those in the file, so the player sees no difference while
        // writing is blocked.
        EXPECT_EQ(names(fetch(*store, kEasy)),
                  (std::vector<std::pair<std::string, int>>{{"B", 300}, {"C", 200}, {"A", 100}}));
        // Releases the lock, without which the SavePending below would fail again.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    EXPECT_TRUE(store->SavePending());
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    // Reopening drops whatever was held in memory, so the rows found next can only come from the
    // file.
    store.reset();
    // In the file, one row per game.
    store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(names(fetch(*store, kEasy)),
              (std::vector<std::pair<std::string, int>>{{"B", 300}, {"C", 200}, {"A", 100}}));
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, AFileThatCannotBeWrittenShowsItsRowsAndKeepsNewOnesInMemory) {
    {
        auto store = LocalScoreStore::OpenFile(file());
        EXPECT_EQ(submit(*store, kEasy, "A", 100, 1000, "game-a"), 1);
    }
    // As a file copied alone to a read-only place.
    std::filesystem::remove(file().string() + "-wal");
    std::filesystem::remove(file().string() + "-shm");
    chmod(file().c_str(), 0400);
    // Without write access to the directory, SQLite cannot create its side files there either, so
    // the store has to read the file without them.
    chmod(dir_.c_str(), 0500);
    // A privileged user is not held back by the permission bits, so the check has to run without
    // those rights.
    test_support::runUnprivileged({dir_}, [&] {
        test_support::LogCapture log;
        auto store = LocalScoreStore::OpenFile(file());
        EXPECT_EQ(names(fetch(*store, kEasy)),
                  (std::vector<std::pair<std::string, int>>{{"A", 100}}));
        EXPECT_EQ(submit(*store, kEasy, "B", 300, 1001, "game-b"), 1);
        EXPECT_EQ(names(fetch(*store, kEasy)),
                  (std::vector<std::pair<std::string, int>>{{"B", 300}, {"A", 100}}));
        // The preference store says once that the file cannot be written.
        EXPECT_EQ(log.count(engine::LogLevel::Warning), 0) << log.text();
    });
    // Gives the rights back so that TearDown can delete the directory.
    chmod(dir_.c_str(), 0700);
    chmod(file().c_str(), 0600);
}

// The preference store moves a file damaged during the run aside and writes a new one; the score
// table follows it with the rows it can read, and keeps what it could not write meanwhile.
TEST_F(ScoreFile, TheTableFollowsTheNewFileThatReplacesADamagedOne) {
    // Both stores have the same file open, as during a game. Only the preference store replaces a
    // damaged file; the score store has to notice the change.
    auto prefs = std::make_unique<engine::SqlitePrefStore>(dir_);
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(submit(*store, kEasy, "A", 100, 1000, "game-a"), 1);
    test_support::LogCapture log;
    // Another program cuts the file's header away.
    {
        // Opening for reading as well as writing keeps the rest of the file; writing alone would
        // empty it. The SQLite header is exactly the first 100 bytes.
        std::fstream out(file(), std::ios::in | std::ios::out | std::ios::binary);
        out.write(std::string(100, 'x').data(), 100);
    }
    // Kept; its place is not known while the file cannot be read.
    EXPECT_EQ(submit(*store, kEasy, "B", 50, 1001, "game-b"), 0);
    EXPECT_EQ(store->PendingCount(), 1u);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1) << log.text();
    // Gives the preference store something to write, and with it the occasion to find the damage.
    prefs->setInt("Hard", 5);
    EXPECT_TRUE(prefs->save());  // moved aside, a new file made
    EXPECT_TRUE(store->SavePending());
    // Second place proves two things at once: A's 100 came over from the damaged file, and C ranks
    // ahead of B's 50, written just before.
    EXPECT_EQ(submit(*store, kEasy, "C", 70, 1002, "game-c"), 2);
    // Still the one warning from B's failed write; the change of file adds none at this level.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1) << log.text();
    store.reset();
    prefs.reset();
    store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(names(fetch(*store, kEasy)),
              (std::vector<std::pair<std::string, int>>{{"A", 100}, {"C", 70}, {"B", 50}}));
    store.reset();
    // The shared check for untouched preferences does not fit here, because a file moved aside is
    // expected. The values are compared one by one instead.
    engine::SqlitePrefStore reopened(dir_);
    EXPECT_EQ(reopened.getInt("Easy"), 4200);
    EXPECT_EQ(reopened.getString("SaveData"), "kept");
    EXPECT_EQ(reopened.getInt("Hard"), 5);
}

// A log damaged while the game ran is never copied into the file: at the quit the preference
// store moves the file aside and writes a new one, and the rankings go with it as far as the
// file and the log's sound part hold them.
TEST_F(ScoreFile, TheRowsGoWithTheValuesToTheFileThatReplacesADamagedOne) {
    {
        auto store = LocalScoreStore::OpenFile(file());
        // This row is meant to reach the main file, while A's below stays in the log. The two then
        // test separate sources for the recovery.
        EXPECT_EQ(submit(*store, kEasy, "Old", 10, 900, "game-old"), 1);
    }
    {
        engine::SqlitePrefStore prefs(dir_);  // the earlier run's quit: the log into the file
    }
    auto prefs = std::make_unique<engine::SqlitePrefStore>(dir_);
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(submit(*store, kEasy, "A", 100, 1000, "game-a"), 1);
    prefs->setInt("Hard", 5);
    // This save is committed after A's row, so it lies nearer the end of the log, where the damage
    // will be.
    EXPECT_TRUE(prefs->save());
    // Another program overwrites the end of the log, after the row's commit.
    const auto log = file().string() + "-wal";
    {
        std::fstream out(log, std::ios::in | std::ios::out | std::ios::binary);
        // The 200 bytes start 500 before the end, so the log keeps its length and its last 300
        // bytes. SQLite checks each frame of the log by checksum and uses none from the first bad
        // one on.
        out.seekp(static_cast<std::streamoff>(std::filesystem::file_size(log) - 500));
        out.write(std::string(200, 'x').data(), 200);
    }
    // The score store goes first, which leaves the replacing of the file to the preference store
    // as it closes.
    store.reset();
    prefs.reset();
    store = LocalScoreStore::OpenFile(file());
    const std::vector<ScoreEntry> rows = fetch(*store, kEasy);
    // "Old" comes from the main file and "A" from the part of the log before the damage.
    EXPECT_EQ(names(rows), (std::vector<std::pair<std::string, int>>{{"A", 100}, {"Old", 10}}));
    store.reset();
    engine::SqlitePrefStore reopened(dir_);
    EXPECT_EQ(reopened.getInt("Easy"), 4200);
    // The value survives even though its save was at the damaged end of the log.
    EXPECT_EQ(reopened.getInt("Hard"), 5);
}

}  // namespace
