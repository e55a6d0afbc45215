#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_table.hpp"

// The checked values GuardedPrefs last found to match their check entries (or wrote itself),
// kept together with the store's change stamp of that moment. They are handed out only while
// the store still has that stamp: any change to the store, by the game or behind its back, drops
// them all, and the next read checks its digest again.
class VerifiedReads {
  public:
    // Texts longer than this are never kept (the saved game is read once, and is large).
    static constexpr std::size_t kLongestKeptText = 256;

    // The value kept for `key`, or nullptr when there is none at this store stamp.
    const engine::PrefValue* find(std::uint64_t stamp, std::string_view key) const;
    // Keeps a value just checked at `stamp` (0 keeps nothing).
    void keep(std::uint64_t stamp, std::string_view key, engine::PrefValue value);
    // After the store went from stamp `before` to `after` by the writes of one checked value and
    // nothing else: `value` is what `key` now reads as (none: it is deleted, or its check would
    // fail). What was kept at `before` stays good at `after`.
    void wrote(std::uint64_t before, std::uint64_t after, std::string_view key,
               std::optional<engine::PrefValue> value);
    void clear();

  private:
    struct Entry {
        std::string key;
        engine::PrefValue value;
        bool used = false;
    };
    static constexpr std::size_t kEntries = 8;

    Entry* entryFor(std::string_view key);

    std::uint64_t stamp_ = 0;
    std::array<Entry, kEntries> entries_{};
    std::size_t next_ = 0;
};
