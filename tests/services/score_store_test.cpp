/*
 * Puts LocalScoreStore through submitting, ranking, trimming and reading back scores, first in
 * memory and then in the SQLite file that also holds the preferences. The helpers submit and fetch
 * turn the store's callbacks into return values, so they count on an answer before the call
 * returns. The ScoreFile fixture writes two preferences to a fresh directory; its tests then open
 * a store, some of them changing the table through a second connection behind it. Where the
 * preferences are checked afterwards, the store is reset first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/sqlite_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/local_score_store.hpp"
#include "services/nickname.hpp"
#include "tests/support/log_capture.hpp"

namespace {

constexpr const char* kEasy = "scores/Easy";

// Gives back the rank passed to the callback: 1 is the top, 0 means the row was not kept, and -1
// means no answer came before Submit returned. The callback writes to a local by reference, so
// this helper suits a store that answers at once.
int submit(ScoreStore& store, const std::string& path, const std::string& name, int score,
           std::int64_t time = 0) {
    int rank = -1;
    store.Submit(path, ScoreEntry{name, score, time}, [&](int r) { rank = r; });
    return rank;
}

// The ok flag is handed out apart from the rows because a table with no rows is still a successful
// fetch. Callers that don't care about it leave the pointer null.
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
    // Without this check, a store that never answered would look like one with an empty table.
    EXPECT_TRUE(answered);
    return out;
}

// Leaves the time out, so expected lists state just the order, the names and the scores.
std::vector<std::pair<std::string, int>> names(const std::vector<ScoreEntry>& rows) {
    std::vector<std::pair<std::string, int>> out;
    for (const ScoreEntry& row : rows) {
        out.emplace_back(row.nickname, row.score);
    }
    return out;
}

TEST(LocalScoreStore, RanksByScoreThenEarlierGamesFirst) {
    LocalScoreStore store;
    EXPECT_EQ(submit(store, kEasy, "A", 300, 1000), 1);
    // Both rows carry time 1000, so time can't separate them and the order of submission has to.
    EXPECT_EQ(submit(store, kEasy, "B", 300, 1000), 2);  // a tie goes after the earlier row
    // C has the earliest time, yet 100 is below 300: time counts between equal scores and nowhere
    // else.
    EXPECT_EQ(submit(store, kEasy, "C", 100, 900), 3);
    EXPECT_EQ(submit(store, kEasy, "D", 500, 1100), 1);
    // Ranks are counted per table, so a score of 1 leads here in spite of the larger ones in
    // kEasy.
    EXPECT_EQ(submit(store, "scores/Hard", "E", 1, 1100), 1);
    EXPECT_EQ(names(fetch(store, kEasy)), (std::vector<std::pair<std::string, int>>{
                                              {"D", 500}, {"A", 300}, {"B", 300}, {"C", 100}}));
    bool ok = false;
    EXPECT_TRUE(fetch(store, "scores/Normal", &ok).empty());
    EXPECT_TRUE(ok);
}

TEST(LocalScoreStore, KeepsTheBestHundredRowsOfATable) {
    LocalScoreStore store;
    for (int score = 1; score <= 100; ++score) {
        submit(store, kEasy, "P", score, 1000);
    }
    // A row in a second table shows that trimming kEasy neither counts nor removes rows elsewhere.
    submit(store, "scores/Time", "T", 5, 1000);
    EXPECT_EQ(submit(store, kEasy, "Low", 0, 1000), 0);  // not among the best 100
    // The table is full with 1 to 100. Adding 1000 pushes out the 1, which leaves 2 to 100 and
    // 1000: again 100 rows, with 2 at the bottom.
    EXPECT_EQ(submit(store, kEasy, "Top", 1000, 1000), 1);
    const std::vector<ScoreEntry> rows = fetch(store, kEasy);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front().nickname, "Top");
    EXPECT_EQ(rows.back().score, 2);  // 1 and 0 were dropped
    EXPECT_EQ(fetch(store, "scores/Time").size(), 1u);
}

TEST(LocalScoreStore, NicknamesAreStoredCutAndClean) {
    struct Case {
        const char* what;
        std::string raw;
        std::string stored;
    };
    // The length limit counts characters, not bytes: in the third case a three-byte character
    // takes one place and leaves kMaxNicknameLength - 1 for the letters. In the fourth, "(" can't
    // continue the sequence begun by \xc3, so the broken byte goes and "(" stays.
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
        // A new store for each case keeps the expected rank at 1 and the row count at 1.
        LocalScoreStore store;
        EXPECT_EQ(submit(store, kEasy, c.raw, 10), 1) << c.what;
        const std::vector<ScoreEntry> rows = fetch(store, kEasy);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0].nickname, c.stored) << c.what;
    }
    LocalScoreStore store;
    // A name with nothing left after cleaning is refused with rank 0, and so is an empty table
    // path.
    EXPECT_EQ(submit(store, kEasy, "\x01\x02 ", 10), 0);
    EXPECT_EQ(submit(store, "", "name", 10), 0);
    EXPECT_TRUE(fetch(store, kEasy).empty());
    // The ellipsis counts towards the limit: three characters cut to 2 become one character and
    // the ellipsis, while "ab" fits exactly and stays whole.
    EXPECT_EQ(ShortNickname("\xea\xb0\x80\xea\xb0\x80\xea\xb0\x80", 2), "\xea\xb0\x80…");
    EXPECT_EQ(ShortNickname("ab", 2), "ab");
}

// The store in the preference file of a data directory, next to stored preferences.
class ScoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("cb_scores_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::SqlitePrefStore prefs(dir_);
        prefs.setInt("Easy", 4200);
        prefs.setString("SaveData", "kept");
        ASSERT_TRUE(prefs.save());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path file() const { return dir_ / engine::SqlitePrefStore::kFileName; }

    // Works on its own connection, so it can change the file while a store has it open. A failed
    // ASSERT here leaves this helper, not the calling test.
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        // SQLite allocates the message on failure; on success the pointer is null, which
        // sqlite3_free accepts.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The preferences come back whole from the same file, which was never moved aside.
    void expectPreferencesUntouched() {
        engine::SqlitePrefStore prefs(dir_);
        EXPECT_TRUE(prefs.persistent());
        EXPECT_EQ(prefs.getInt("Easy"), 4200);
        EXPECT_EQ(prefs.getString("SaveData"), "kept");
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
                << entry.path();
        }
    }

    std::filesystem::path dir_;
};

TEST_F(ScoreFile, RowsLastInTheFileAndARowEditedByHandIsLeftOut) {
    {
        auto store = LocalScoreStore::OpenFile(file());
        EXPECT_EQ(submit(*store, kEasy, "A", 100, 1000), 1);
        EXPECT_EQ(submit(*store, kEasy, "B", 50, 1001), 2);
        EXPECT_EQ(submit(*store, kEasy, "C", 10, 1002), 3);
    }
    // Each row is signed as a preference value is: type tag "score" and the row's text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT used_key, check_digest FROM score_rows WHERE nickname='A'",
                           -1, &statement, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const int index = sqlite3_column_int(statement, 0);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied into a
    // string here.
    const std::string digest = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    const GuardedPrefsKeys& keys = GuardedPrefs::Keys();
    // The stored index picks one of five keys, so its range is checked before it is used as a
    // subscript.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 5);
    EXPECT_EQ(digest, GuardedPrefs::Md5("score_" + keys.privateKey + "_" +
                                        keys.keys[static_cast<std::size_t>(index)] +
                                        "_scores/Easy_A_100_1000"));

    // One edit changes a number and the other a text, and both leave the old digest in place, so
    // neither row matches its signature any more.
    exec(
        "UPDATE score_rows SET score = 9999 WHERE nickname = 'B';"
        "UPDATE score_rows SET nickname = 'Z' WHERE nickname = 'C'");
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(names(fetch(*store, kEasy)), (std::vector<std::pair<std::string, int>>{{"A", 100}}));
    // The edited rows take no place in the ranking.
    EXPECT_EQ(submit(*store, kEasy, "D", 60, 1003), 2);
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, ATableOfAnotherLayoutIsRebuiltEmptyWithOneWarning) {
    // The table has the name the store uses but other columns, so finding a table by name is not
    // enough.
    exec("CREATE TABLE score_rows(board TEXT, who TEXT)");
    test_support::LogCapture log;
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    bool ok = false;
    EXPECT_TRUE(fetch(*store, kEasy, &ok).empty());
    EXPECT_TRUE(ok);
    EXPECT_EQ(submit(*store, kEasy, "A", 5, 1000), 1);
    // The count is still 1 after a fetch and a submit, so the rebuild happened once, on opening.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, ATableThatGoesMissingWhileOpenIsRebuiltWithOneWarning) {
    auto store = LocalScoreStore::OpenFile(file());
    EXPECT_EQ(submit(*store, kEasy, "A", 5, 1000), 1);
    exec("DROP TABLE score_rows");
    test_support::LogCapture log;
    // The submit that meets the missing table still stores its row. A went with the old table,
    // which is why B ranks first.
    EXPECT_EQ(submit(*store, kEasy, "B", 7, 1001), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(names(fetch(*store, kEasy)), (std::vector<std::pair<std::string, int>>{{"B", 7}}));
    store.reset();
    expectPreferencesUntouched();
}

TEST_F(ScoreFile, AFileThatCannotBeOpenedKeepsTheScoresInMemory) {
    test_support::LogCapture log;
    // The parent directory doesn't exist, so SQLite can't create the file. The store still ranks
    // and returns rows, and it must not create the directory either.
    auto store = LocalScoreStore::OpenFile(dir_ / "missing" / "prefs.sqlite3");
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(submit(*store, kEasy, "A", 5), 1);
    EXPECT_EQ(fetch(*store, kEasy).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace
