#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
    // Keeps a value just checked, or just written with its checks, at `stamp` (0 keeps
    // nothing).
    void keep(std::uint64_t stamp, std::string_view key, std::int32_t value);
    void keep(std::uint64_t stamp, std::string_view key, float value);
    void keep(std::uint64_t stamp, std::string_view key, std::string_view value);
    // After the store went from stamp `before` to `after` by the writes of one checked key and
    // nothing else: what was kept at `before` for other keys stays good at `after`.
    void wrote(std::uint64_t before, std::uint64_t after, std::string_view key);
    void clear();

  private:
    struct Entry {
        std::string key;
        engine::PrefValue value;
        bool used = false;
    };
    static constexpr std::size_t kEntries = 8;

    // The entry to keep `key` in at `stamp`, or nullptr for a stamp of 0.
    Entry* slotFor(std::uint64_t stamp, std::string_view key);

    std::uint64_t stamp_ = 0;
    std::array<Entry, kEntries> entries_{};
    std::size_t next_ = 0;
};
