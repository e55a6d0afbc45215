/*
 * Checks the preference stores through their shared interface: typed reads with defaults, change
 * stamps, and swapping the process-wide store. The stamp test runs one list of edits through a
 * memory store, a new SQLite store and that same directory reopened, collecting the stamps of all
 * three in one set so that a repeat anywhere fails. The table test covers how copying and moving
 * affect stamps and contents. The last test replaces process-wide state, so it keeps the store it
 * found and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_table.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

TEST(MemoryPrefStore, TypedValuesAndDefaults) {
    engine::MemoryPrefStore store;
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getFloat("missing"), 0.0f);
    EXPECT_EQ(store.getString("missing"), "");
    EXPECT_FALSE(store.hasKey("missing"));

    store.setInt("n", -12);
    store.setFloat("f", 2.5f);
    store.setString("s", "컬러볼");
    EXPECT_EQ(store.getInt("n"), -12);
    EXPECT_EQ(store.getFloat("f"), 2.5f);
    EXPECT_EQ(store.getString("s"), "컬러볼");

    // A key read with another type than it holds reads as that type's default.
    EXPECT_EQ(store.getString("n"), "");
    EXPECT_EQ(store.getInt("f"), 0);
    EXPECT_EQ(store.getFloat("s"), 0.0f);

    // Setting a key with another type replaces the value and its type.
    store.setString("n", "text");
    EXPECT_EQ(store.getInt("n"), 0);
    EXPECT_EQ(store.getString("n"), "text");

    store.deleteKey("n");
    EXPECT_FALSE(store.hasKey("n"));
    // Deleting a key that was never set must not make the following save report failure.
    store.deleteKey("never there");
    EXPECT_TRUE(store.save());
}

// Every change gives a stamp never seen before, in this store or another; reads and saves keep it.
TEST(PrefStoreChangeStamp, NewWithEveryChangeAndNeverShared) {
    test::TempDir dir;
    std::set<std::uint64_t> seen;
    // The order matters: the third step keeps the number 2 but changes its type, which must count
    // as a change, and the last deletes a key that exists by then.
    const std::function<void(engine::PrefStore&)> steps[] = {
        [](engine::PrefStore& s) { s.setInt("n", 1); },
        [](engine::PrefStore& s) { s.setInt("n", 2); },
        [](engine::PrefStore& s) { s.setFloat("n", 2.0f); },
        [](engine::PrefStore& s) { s.setString("s", "text"); },
        [](engine::PrefStore& s) { s.deleteKey("n"); },
    };
    auto check = [&](engine::PrefStore& store) {
        // Zero is not a valid stamp, even for a store nobody has changed yet.
        EXPECT_NE(store.changeStamp(), 0u);
        EXPECT_TRUE(seen.insert(store.changeStamp()).second) << "a new store shares a stamp";
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            steps[i](store);
            EXPECT_TRUE(seen.insert(store.changeStamp()).second) << "step " << i;
        }
        const std::uint64_t before = store.changeStamp();
        (void)store.getInt("n");
        (void)store.getString("s");
        (void)store.hasKey("s");
        EXPECT_TRUE(store.save());
        EXPECT_EQ(store.changeStamp(), before) << "a read or a save changed the stamp";
    };
    engine::MemoryPrefStore memory;
    check(memory);
    {
        engine::SqlitePrefStore disk(dir.path());
        check(disk);
    }
    // The first disk store is closed by now and its file holds "s" as "text" but no "n". The
    // fourth step therefore sets a value already present here, and must still give a new stamp.
    engine::SqlitePrefStore reopened(dir.path());
    check(reopened);
}

TEST(PrefTable, ACopyOrAMoveIsAnotherTableAndTheMovedFromOneEmpty) {
    engine::PrefTable a;
    a.set("k", 1);
    engine::PrefTable copy = a;
    EXPECT_NE(copy.stamp(), a.stamp());
    EXPECT_EQ(copy.getInt("k"), 1);
    // Taken before the move, because the move gives the emptied table a new stamp as well.
    const std::uint64_t old = a.stamp();
    engine::PrefTable moved = std::move(a);
    EXPECT_EQ(moved.getInt("k"), 1);
    EXPECT_FALSE(a.contains("k"));  // NOLINT(bugprone-use-after-move): its state is the point
    EXPECT_NE(a.stamp(), old);
    EXPECT_NE(moved.stamp(), old);
    const std::uint64_t copyStamp = copy.stamp();
    copy = std::move(moved);
    EXPECT_NE(copy.stamp(), copyStamp);
    EXPECT_NE(moved.stamp(), copy.stamp());  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(moved.contains("k"));       // NOLINT(bugprone-use-after-move)
}

TEST(Prefs, DefaultsToMemoryWithOneWarningAndInstallsStores) {
    auto previous = engine::installPrefs(nullptr);
    {
        test_support::LogCapture log;
        engine::prefs().setInt("a", 1);
        EXPECT_EQ(engine::prefs().getInt("a"), 1);
        // Either 0 or 1; the end of the test compares against it to show that a second default
        // store adds no warning.
        int warnings = log.count(engine::LogLevel::Warning);
        EXPECT_LE(warnings, 1);  // once per process: an earlier test may have had it already

        auto mine = std::make_unique<engine::MemoryPrefStore>();
        // The address is taken before ownership moves into the scope, and is only compared, never
        // followed.
        engine::PrefStore* raw = mine.get();
        {
            engine::ScopedPrefs scoped(std::move(mine));
            EXPECT_EQ(&engine::prefs(), raw);
            EXPECT_EQ(engine::prefs().getInt("a"), 0);
            engine::prefs().setInt("a", 2);
        }
        // The default store is back with its own value.
        EXPECT_EQ(engine::prefs().getInt("a"), 1);
        // Installing null again discards the default store's values, so "a" goes from 1 back to 0.
        engine::installPrefs(nullptr);
        EXPECT_EQ(engine::prefs().getInt("a"), 0);
        EXPECT_EQ(log.count(engine::LogLevel::Warning), warnings);
    }
    engine::installPrefs(std::move(previous));
}

}  // namespace
