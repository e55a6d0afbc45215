#include <gtest/gtest.h>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"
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
    store.deleteKey("never there");
    EXPECT_TRUE(store.save());
}

TEST(Prefs, DefaultsToMemoryWithOneWarningAndInstallsStores) {
    auto previous = engine::installPrefs(nullptr);
    {
        test_support::LogCapture log;
        engine::prefs().setInt("a", 1);
        EXPECT_EQ(engine::prefs().getInt("a"), 1);
        int warnings = log.count(engine::LogLevel::Warning);
        EXPECT_LE(warnings, 1);  // once per process: an earlier test may have had it already

        auto mine = std::make_unique<engine::MemoryPrefStore>();
        engine::PrefStore* raw = mine.get();
        {
            engine::ScopedPrefs scoped(std::move(mine));
            EXPECT_EQ(&engine::prefs(), raw);
            EXPECT_EQ(engine::prefs().getInt("a"), 0);
            engine::prefs().setInt("a", 2);
        }
        // The default store is back with its own value.
        EXPECT_EQ(engine::prefs().getInt("a"), 1);
        engine::installPrefs(nullptr);
        EXPECT_EQ(engine::prefs().getInt("a"), 0);
        EXPECT_EQ(log.count(engine::LogLevel::Warning), warnings);
    }
    engine::installPrefs(std::move(previous));
}

}  // namespace
