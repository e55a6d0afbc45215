/*
 * Checks the text preference store against a storage held in memory. The Shelf lives outside the
 * store, so a test can open a second store on the same entries, inspect the raw text or make
 * writes fail. Changes wait in the store until save hands them to the storage, where a key gets
 * the prefix cb/ and its value a type letter, as in i:900.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "engine/prefs/text_pref_store.hpp"
#include "tests/support/log_capture.hpp"

namespace {

// A text storage in memory that the test can look into and make refuse writes.
struct Shelf {
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> entries;
    bool full = false;
    // Counts accepted writes; refused ones and removals leave it unchanged.
    int writes = 0;
};

class ShelfStorage : public engine::TextStorage {
  public:
    // Keeps a reference, so the shelf must outlive the store that owns this storage.
    explicit ShelfStorage(Shelf& shelf) : shelf_(shelf) {}
    std::vector<std::pair<std::string, std::string>> readAll(std::string_view prefix) override {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& [name, text] : shelf_.entries) {
            if (name.starts_with(prefix)) {
                // The name is returned with its prefix still on it.
                found.emplace_back(name, text);
            }
        }
        return found;
    }
    bool write(std::string_view name, std::string_view text) override {
        if (shelf_.full) {
            return false;
        }
        ++shelf_.writes;
        shelf_.entries.insert_or_assign(std::string(name), std::string(text));
        return true;
    }
    void remove(std::string_view name) override {
        // Removing a name that is not there does nothing.
        if (auto it = shelf_.entries.find(name); it != shelf_.entries.end()) {
            shelf_.entries.erase(it);
        }
    }

  private:
    Shelf& shelf_;
};

std::unique_ptr<engine::TextPrefStore> open(Shelf& shelf) {
    return std::make_unique<engine::TextPrefStore>(std::make_unique<ShelfStorage>(shelf), "cb/");
}

TEST(TextPrefStore, ValuesComeBackExactlyAfterSaveAndReopen) {
    Shelf shelf;
    shelf.entries["other/app"] = "s:not ours";
    // Values that lose something in careless text conversion: a fraction with no exact binary
    // form, the smallest and largest magnitudes, and negative zero.
    const float floats[] = {0.1F, -2.5F, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(), -0.0F};
    const char* const floatKeys[] = {"f0", "f1", "f2", "f3", "f4"};
    {
        auto store = open(shelf);
        store->setInt("min", std::numeric_limits<std::int32_t>::min());
        store->setInt("max", std::numeric_limits<std::int32_t>::max());
        for (int i = 0; i < 5; ++i) {
            store->setFloat(floatKeys[i], floats[i]);
        }
        store->setString("SaveData", "AAEAAAD/////AQAAAAAAAAAMAgAAAA==");
        // The value holds a colon, the character that also follows the type letter, and a line
        // break.
        store->setString("name", "컬러볼: a:b\nc");
        store->setString("empty", "");
        EXPECT_EQ(shelf.writes, 0);  // nothing is written before a save
        EXPECT_TRUE(store->save());
        EXPECT_EQ(store->pendingCount(), 0U);
    }
    // The first store is gone by now, so what is read here has come through the shelf's text.
    auto again = open(shelf);
    EXPECT_EQ(again->getInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(again->getInt("max"), std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 5; ++i) {
        const float read = again->getFloat(floatKeys[i]);
        // -0.0F == 0.0F is true, so the comparison of values alone would miss a lost sign.
        EXPECT_EQ(std::signbit(read), std::signbit(floats[i]));
        EXPECT_EQ(read, floats[i]);
    }
    EXPECT_EQ(again->getString("SaveData"), "AAEAAAD/////AQAAAAAAAAAMAgAAAA==");
    EXPECT_EQ(again->getString("name"), "컬러볼: a:b\nc");
    EXPECT_TRUE(again->hasKey("empty"));
    // The entry lies outside cb/, so the store must neither list it nor, as checked below, change
    // it.
    EXPECT_FALSE(again->hasKey("other/app"));
    EXPECT_EQ(again->getString("min"), "");  // the type is part of the value
    EXPECT_EQ(shelf.entries["other/app"], "s:not ours");
}

TEST(TextPrefStore, DeletesReachTheStorageOnlyAtSave) {
    Shelf shelf;
    auto store = open(shelf);
    store->setInt("a", 1);
    ASSERT_TRUE(store->save());
    store->deleteKey("a");
    EXPECT_FALSE(store->hasKey("a"));
    // The store already hides the key while its stored entry waits for the next save.
    EXPECT_TRUE(shelf.entries.contains("cb/a"));
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(shelf.entries.contains("cb/a"));
    // Set then deleted before a save: nothing is stored.
    store->setInt("b", 2);
    store->deleteKey("b");
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(shelf.entries.contains("cb/b"));
}

TEST(TextPrefStore, AFullStorageKeepsTheChangesForTheNextSave) {
    Shelf shelf;
    auto store = open(shelf);
    store->setInt("best", 900);
    shelf.full = true;
    {
        test_support::LogCapture log;
        EXPECT_FALSE(store->save());
        // The second failure in a row must add no further error to the log.
        EXPECT_FALSE(store->save());
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);  // said once
    }
    // The refused change stays pending and readable, so the later save can write it without
    // another setInt.
    EXPECT_EQ(store->pendingCount(), 1U);
    EXPECT_EQ(store->getInt("best"), 900);
    shelf.full = false;
    EXPECT_TRUE(store->save());
    EXPECT_EQ(shelf.entries["cb/best"], "i:900");
}

TEST(TextPrefStore, UnreadableEntriesAreIgnored) {
    Shelf shelf;
    // Nine entries: missing type, colon or digits, trailing characters, an unknown type letter,
    // and 99999999999, which exceeds the 32-bit maximum of 2147483647.
    for (const char* bad : {"", "i", "i:", "i:12x", "i:99999999999", "f:", "f:1.5q", "x:1", "s"}) {
        // The bad text is also part of the name, which keeps the nine keys distinct.
        shelf.entries[std::string("cb/") + bad + "key"] = bad;
    }
    shelf.entries["cb/good"] = "i:-4";
    // The capture starts before the store is opened, so warnings given while the entries are read
    // are counted.
    test_support::LogCapture log;
    auto store = open(shelf);
    EXPECT_EQ(store->getInt("good"), -4);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 9);
    EXPECT_FALSE(store->hasKey("i:12xkey"));
}

}  // namespace
