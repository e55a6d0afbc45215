/*
 * Checks that values written through GuardedPrefs read back, and that a value whose stored entries
 * no longer agree reads as the caller's default. A write leaves three entries: the value, an MD5
 * digest under `_encryption_check` and the index of the key used under `_used_key`. A read accepts
 * the value only if the digest matches. The fixture fixes the random source so that the index is
 * known, and the tests use raw() to look at or edit entries behind GuardedPrefs. Keys and random
 * source are static state shared by the tests, so the fixture puts both back afterwards.
 */
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "test_support.hpp"
#include "tests/support/forwarding_pref_store.hpp"
#include "tests/support/log_capture.hpp"

namespace {

// GuardedPrefs over the real SQLite store in a fresh directory, with a chosen key index.
class GuardedPrefsTest : public ::testing::Test {
  protected:
    GuardedPrefsTest() : prefs_(std::make_unique<engine::SqlitePrefStore>(dir_.path())) {
        // Tests that do not choose an index rely on this one, for example when they expect a
        // digest made with entry 0.
        useIndex(0);
    }
    ~GuardedPrefsTest() override {
        GuardedPrefs::SetRandomSource({});
        GuardedPrefs::SetKeys(GuardedPrefsKeys::builtIn());
    }

    // The next writes pick key-table entry `index`.
    void useIndex(int index) {
        // Aims at the middle of one of five equal slices of 0 to 1, so rounding cannot tip it into
        // the next slice. Index 2 gives 2.5 / 5 = 0.5.
        GuardedPrefs::SetRandomSource([index] { return (index + 0.5) / 5.0; });
    }
    // Looks up the installed store on each call. A reference kept across reopen() would point to
    // the store that was replaced.
    engine::PrefStore& raw() { return engine::prefs(); }

    // Saves, drops the store and opens the directory again.
    void reopen() {
        // Must come before the new store is opened, which can read only what has reached the
        // directory.
        GuardedPrefs::Save();
        engine::installPrefs(std::make_unique<engine::SqlitePrefStore>(dir_.path()));
    }

    // Builds the expected check entry without using the write path. With index 0, the integer 42
    // is hashed as "int_", the private key, "_", keys[0], "_42". The index is not checked here and
    // must be 0 to 4.
    static std::string digest(const std::string& type, int index, const std::string& value) {
        const auto& keys = GuardedPrefs::Keys();
        return GuardedPrefs::Md5(type + "_" + keys.privateKey + "_" +
                                 keys.keys[static_cast<std::size_t>(index)] + "_" + value);
    }

    // Declared before prefs_ so that the directory exists when the store opens in it and is
    // removed only after the store is gone.
    test::TempDir dir_;
    engine::ScopedPrefs prefs_;
};

// Stored check entries are compared as text, so a change in the digest or in its lowercase hex
// form would turn saved values into defaults.
TEST_F(GuardedPrefsTest, Md5MatchesKnownDigests) {
    EXPECT_EQ(GuardedPrefs::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(GuardedPrefs::Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(GuardedPrefs::Md5("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

TEST_F(GuardedPrefsTest, BuiltInKeysHaveTheRequiredShape) {
    const auto keys = GuardedPrefsKeys::builtIn();
    EXPECT_TRUE(keys.valid());
    EXPECT_EQ(keys.privateKey.size(), 19u);
    for (const auto& key : keys.keys) {
        EXPECT_EQ(key.size(), 8u);
    }
}

TEST_F(GuardedPrefsTest, FreshStoreGivesEveryDefault) {
    EXPECT_EQ(GuardedPrefs::GetInt("SoundEnabled", 1), 1);
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 0);
    EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", 2), 2);
    EXPECT_EQ(GuardedPrefs::GetFloat("f", 1.5f), 1.5f);
    EXPECT_EQ(GuardedPrefs::GetString("SaveData", "none"), "none");
    // Reading a default stores nothing, so the key is still absent after the GetInt above.
    EXPECT_FALSE(GuardedPrefs::HasKey("Easy"));
}

TEST_F(GuardedPrefsTest, WritesTheValueAndBothCheckEntries) {
    struct Case {
        int index;
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {{0, 42, "42"}, {3, -7, "-7"}, {4, 0, "0"}, {1, INT32_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        useIndex(c.index);
        GuardedPrefs::SetInt("Normal", c.value);
        EXPECT_EQ(raw().getInt("Normal"), c.value);
        EXPECT_EQ(raw().getInt("Normal_used_key"), c.index);
        EXPECT_EQ(raw().getString("Normal_encryption_check"), digest("int", c.index, c.text));
        // The default differs from every value in the table, so a failed check cannot pass for a
        // good read.
        EXPECT_EQ(GuardedPrefs::GetInt("Normal", 12345), c.value);
    }
    useIndex(2);
    GuardedPrefs::SetString("name", "컬러볼");
    EXPECT_EQ(raw().getString("name_encryption_check"), digest("string", 2, "컬러볼"));
}

TEST_F(GuardedPrefsTest, FloatDigestUsesThousandthsRoundedDown) {
    struct Case {
        float value;
        const char* text;
    };
    // The digest takes the value times 1000, rounded towards minus infinity: -0.0001 gives -0.1
    // and so "-1", where cutting off the fraction would give 0. Negative zero must come out as
    // "0", not "-0".
    const Case cases[] = {
        {1.5f, "1500"}, {0.0f, "0"}, {-0.0f, "0"}, {-0.0001f, "-1"}, {2.0005f, "2000"}};
    for (const auto& c : cases) {
        GuardedPrefs::SetFloat("volume", c.value);
        EXPECT_EQ(raw().getString("volume_encryption_check"), digest("float", 0, c.text))
            << c.value;
        // Only the digest uses thousandths. The stored value keeps its full precision and reads
        // back exactly.
        EXPECT_EQ(GuardedPrefs::GetFloat("volume", 99.0f), c.value);
    }
}

TEST_F(GuardedPrefsTest, ValuesAndChecksSurviveTheRealStore) {
    useIndex(1);
    GuardedPrefs::SetInt("Hard", 5000);
    GuardedPrefs::SetString("SaveData", "AAEAAAD/////");
    GuardedPrefs::SetFloat("f", 0.25f);
    GuardedPrefs::SetInt("SoundEnabled", 0);
    reopen();
    EXPECT_EQ(GuardedPrefs::GetInt("Hard"), 5000);
    EXPECT_EQ(GuardedPrefs::GetString("SaveData"), "AAEAAAD/////");
    EXPECT_EQ(GuardedPrefs::GetFloat("f"), 0.25f);
    // A stored 0 with a valid check is 0, not the default.
    EXPECT_EQ(GuardedPrefs::GetInt("SoundEnabled", 1), 0);
}

TEST_F(GuardedPrefsTest, ValueEditedOutsideTheGameReadsAsDefault) {
    GuardedPrefs::SetInt("BoostItemCount_Bomb", 3);
    reopen();
    std::string check = raw().getString("BoostItemCount_Bomb_encryption_check");
    raw().setInt("BoostItemCount_Bomb", 99);
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 0);
    // The check entries stay as they were.
    EXPECT_EQ(raw().getString("BoostItemCount_Bomb_encryption_check"), check);
    EXPECT_EQ(raw().getInt("BoostItemCount_Bomb_used_key"), 0);

    GuardedPrefs::SetString("s", "abc");
    raw().setString("s", "abd");
    EXPECT_EQ(GuardedPrefs::GetString("s", "def"), "def");
    // With the right value back in place, the wrong digest alone is enough to make the read fail.
    raw().setString("s", "abc");
    raw().setString("s_encryption_check", std::string(32, '0'));
    EXPECT_EQ(GuardedPrefs::GetString("s", "def"), "def");
}

// A value just read or written is not checked again until the store changes; any change to the
// store made behind GuardedPrefs' back makes the next read check it again.
TEST_F(GuardedPrefsTest, AValueReadBeforeIsCheckedAgainAfterAnEditInTheStore) {
    struct Case {
        const char* edit;
        std::function<void(engine::PrefStore&)> apply;
    };
    // Each edit touches a single entry of the three. The second one keeps the number 3 but stores
    // it as a float, which an integer read must not accept.
    const Case cases[] = {
        {"value", [](engine::PrefStore& s) { s.setInt("Bomb", 99); }},
        {"value's type", [](engine::PrefStore& s) { s.setFloat("Bomb", 3.0f); }},
        {"check", [](engine::PrefStore& s) { s.setString("Bomb_encryption_check", "0"); }},
        {"check deleted", [](engine::PrefStore& s) { s.deleteKey("Bomb_encryption_check"); }},
        {"index", [](engine::PrefStore& s) { s.setInt("Bomb_used_key", 3); }},
    };
    // The first round starts from a value remembered by the write, the second from one remembered
    // by a read, since reopening brings in a new store.
    for (const bool reopened : {false, true}) {
        for (const auto& c : cases) {
            // Writes all three entries again, so the edit of the previous case does not carry
            // over.
            GuardedPrefs::SetInt("Bomb", 3);
            if (reopened) {
                reopen();
            }
            ASSERT_EQ(GuardedPrefs::GetInt("Bomb", -1), 3);
            ASSERT_EQ(GuardedPrefs::GetInt("Bomb", -1), 3);
            c.apply(raw());
            EXPECT_EQ(GuardedPrefs::GetInt("Bomb", -1), -1) << c.edit << " reopened " << reopened;
        }
    }
    // A failed check is not remembered: the value put back reads again.
    GuardedPrefs::SetString("name", "abc");
    ASSERT_EQ(GuardedPrefs::GetString("name"), "abc");
    raw().setString("name", "abd");
    EXPECT_EQ(GuardedPrefs::GetString("name", "-"), "-");
    raw().setString("name", "abc");
    EXPECT_EQ(GuardedPrefs::GetString("name", "-"), "abc");
}

TEST_F(GuardedPrefsTest, ReadsFollowTheStoreInUse) {
    GuardedPrefs::SetInt("Easy", 5);
    ASSERT_EQ(GuardedPrefs::GetInt("Easy", -1), 5);
    {
        // Takes the place of the fixture's store until the block ends. What was remembered for the
        // first store must not answer for this one, nor the 6 written here for the first.
        engine::ScopedPrefs other(std::make_unique<engine::MemoryPrefStore>());
        EXPECT_EQ(GuardedPrefs::GetInt("Easy", -1), -1);
        GuardedPrefs::SetInt("Easy", 6);
        EXPECT_EQ(GuardedPrefs::GetInt("Easy", -1), 6);
    }
    EXPECT_EQ(GuardedPrefs::GetInt("Easy", -1), 5);
}

// A key named like another key's check entry is that entry: writing either one changes what the
// other reads as.
TEST_F(GuardedPrefsTest, AWriteChangesWhatAKeyNamedLikeItsEntriesReads) {
    useIndex(2);
    GuardedPrefs::SetInt("Time_used_key", 7);
    ASSERT_EQ(GuardedPrefs::GetInt("Time_used_key", -1), 7);
    GuardedPrefs::SetInt("Time", 1);  // its index entry, "Time_used_key", now holds 2
    // The digest of this key was made for 7, but the entry now holds 2, so its own check fails.
    EXPECT_EQ(GuardedPrefs::GetInt("Time_used_key", -1), -1);
    EXPECT_EQ(GuardedPrefs::GetInt("Time", -1), 1);
    GuardedPrefs::SetInt("Time_used_key", 7);  // and now Time's index is 7, out of range
    EXPECT_EQ(GuardedPrefs::GetInt("Time", -1), -1);
    EXPECT_EQ(GuardedPrefs::GetInt("Time_used_key", -1), 7);
}

TEST_F(GuardedPrefsTest, AStoreWithoutAChangeStampHasEveryReadChecked) {
    struct Unstamped final : test_support::ForwardingPrefStore {
        using ForwardingPrefStore::ForwardingPrefStore;
        // A stamp that stays at 0 cannot show that something changed, so no earlier check may be
        // reused.
        std::uint64_t changeStamp() const override { return 0; }
    };
    engine::MemoryPrefStore memory;
    engine::ScopedPrefs scoped(std::make_unique<Unstamped>(memory));
    GuardedPrefs::SetInt("Hard", 4);
    ASSERT_EQ(GuardedPrefs::GetInt("Hard", -1), 4);
    // Goes past the wrapper to the store beneath it. The stamp is the same as before, so only a
    // fresh check can notice the 9.
    memory.setInt("Hard", 9);
    EXPECT_EQ(GuardedPrefs::GetInt("Hard", -1), -1);
}

TEST_F(GuardedPrefsTest, UsedKeyOutOfRangeOrMissing) {
    struct Case {
        int writtenIndex;
        std::optional<std::int32_t> storedIndex;  // none: entry deleted
        std::int32_t expected;
    };
    // The key table has five entries, so 5 is the first index out of range and has to fail before
    // it is used to look up a key.
    const Case cases[] = {
        {2, 5, -1},
        {2, -1, -1},
        {2, 2, 77},
        {2, 3, -1},             // another valid index: the digest no longer matches
        {2, std::nullopt, -1},  // absent reads as index 0, which was not the one used
        {0, std::nullopt, 77},
    };
    for (const auto& c : cases) {
        useIndex(c.writtenIndex);
        GuardedPrefs::SetInt("Time", 77);
        if (c.storedIndex) {
            raw().setInt("Time_used_key", *c.storedIndex);
        } else {
            raw().deleteKey("Time_used_key");
        }
        // The new store makes the read work from the saved entries instead of a check remembered
        // from the write.
        reopen();
        EXPECT_EQ(GuardedPrefs::GetInt("Time", -1), c.expected)
            << c.writtenIndex << " " << c.storedIndex.value_or(-99);
    }
}

TEST_F(GuardedPrefsTest, MissingCheckEntryOrWrongTypeFails) {
    GuardedPrefs::SetInt("LastPlayBgm", 1);
    raw().deleteKey("LastPlayBgm_encryption_check");
    EXPECT_EQ(GuardedPrefs::GetInt("LastPlayBgm", -1), -1);

    // An integer read back as a string has another type tag and value.
    GuardedPrefs::SetInt("signin", 1);
    EXPECT_EQ(GuardedPrefs::GetString("signin", "no"), "no");
    // The failed read as a string changed nothing, and the integer is still accepted.
    EXPECT_EQ(GuardedPrefs::GetInt("signin"), 1);
}

TEST_F(GuardedPrefsTest, SameValueTwiceWithDifferentIndicesReadsBack) {
    useIndex(1);
    GuardedPrefs::SetInt("Easy", 300);
    std::string first = raw().getString("Easy_encryption_check");
    useIndex(4);
    GuardedPrefs::SetInt("Easy", 300);
    // The index selects another key for the hash, so the same 300 gets a different digest.
    EXPECT_NE(raw().getString("Easy_encryption_check"), first);
    EXPECT_EQ(raw().getInt("Easy_used_key"), 4);
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 300);
}

TEST_F(GuardedPrefsTest, BuiltInRandomSourceSpreadsOverAllIndices) {
    GuardedPrefs::SetRandomSource({});
    std::set<std::int32_t> seen;
    // Stops as soon as all five indices have appeared. With an even spread, the chance that 200
    // draws miss one is below one in a quintillion.
    for (int i = 0; i < 200 && seen.size() < 5; ++i) {
        GuardedPrefs::SetInt("k", i);
        std::int32_t index = raw().getInt("k_used_key");
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 4);
        seen.insert(index);
        ASSERT_EQ(GuardedPrefs::GetInt("k", -1), i);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(GuardedPrefsTest, DeleteKeyRemovesAllThreeEntries) {
    GuardedPrefs::SetString("SaveData", "text");
    GuardedPrefs::SetInt("Easy", 1);
    // Puts the entries in the database first, so the deletion has to remove saved rows. The second
    // reopen shows that the removal was saved too.
    reopen();
    GuardedPrefs::DeleteKey("SaveData");
    reopen();
    EXPECT_FALSE(raw().hasKey("SaveData"));
    EXPECT_FALSE(raw().hasKey("SaveData_encryption_check"));
    EXPECT_FALSE(raw().hasKey("SaveData_used_key"));
    EXPECT_EQ(GuardedPrefs::GetInt("Easy"), 1);
}

TEST_F(GuardedPrefsTest, HasKeyLooksOnlyAtTheValueEntry) {
    raw().setInt("plain", 4);
    EXPECT_TRUE(GuardedPrefs::HasKey("plain"));
    EXPECT_EQ(GuardedPrefs::GetInt("plain", -1), -1);
    GuardedPrefs::SetInt("guarded", 1);
    // The digest and index entries stay behind, but without the value the key counts as absent.
    raw().deleteKey("guarded");
    EXPECT_FALSE(GuardedPrefs::HasKey("guarded"));
}

TEST_F(GuardedPrefsTest, OtherKeysMakeStoredValuesDefaults) {
    GuardedPrefs::SetInt("Easy", 10);
    GuardedPrefsKeys other = GuardedPrefsKeys::builtIn();
    // Entry 0 is the one the write used. Changing any other would leave the stored digest valid.
    other.keys[0] = "ZZZZZZZZ";
    ASSERT_TRUE(GuardedPrefs::SetKeys(other));
    // The value was written just before, so changing the keys must also drop what was remembered
    // about it.
    EXPECT_EQ(GuardedPrefs::GetInt("Easy", -1), -1);
    ASSERT_TRUE(GuardedPrefs::SetKeys(GuardedPrefsKeys::builtIn()));
    // The entries were not rewritten in between, so the original keys match them again.
    EXPECT_EQ(GuardedPrefs::GetInt("Easy", -1), 10);
}

TEST_F(GuardedPrefsTest, InvalidKeysAreRefused) {
    test_support::LogCapture log;
    const auto good = GuardedPrefsKeys::builtIn();
    // Each copy breaks one rule: a private key that is too short, a key of nine characters, a key
    // of the right length with spaces, and a private key of 19 bytes whose last one is not ASCII.
    std::vector<GuardedPrefsKeys> bad(4, good);
    bad[0].privateKey = "short";
    bad[1].keys[2] = "nine char";
    bad[2].keys[4] = "with sp ";
    bad[3].privateKey = std::string(18, 'a') + "\xc3";
    for (const auto& keys : bad) {
        EXPECT_FALSE(keys.valid());
        EXPECT_FALSE(GuardedPrefs::SetKeys(keys));
    }
    EXPECT_EQ(GuardedPrefs::Keys().privateKey, good.privateKey);
    // One error for each refused SetKeys call, which also shows that valid() logs none of its own.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 4);
}

}  // namespace
