/*
 * Passes each call straight to one in-memory table, so a write is seen by the next read and
 * nothing is ever pending.
 */
#pragma once

#include "engine/prefs/pref_store.hpp"
#include "engine/prefs/pref_table.hpp"

namespace engine {

// A store that lives only as long as the process: save() has nothing to write.
class MemoryPrefStore final : public PrefStore {
  public:
    void setInt(std::string_view key, std::int32_t value) override { table_.set(key, value); }
    void setFloat(std::string_view key, float value) override { table_.set(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        // The table outlives the caller's view, so it gets its own copy of the text.
        table_.set(key, std::string(value));
    }

    std::int32_t getInt(std::string_view key) const override { return table_.getInt(key); }
    float getFloat(std::string_view key) const override { return table_.getFloat(key); }
    std::string getString(std::string_view key) const override { return table_.getString(key); }

    bool hasKey(std::string_view key) const override { return table_.contains(key); }
    // Deleting a missing key changes nothing, so changeStamp() stays the same.
    void deleteKey(std::string_view key) override { table_.erase(key); }

    // True means no change is still pending, which holds here at all times.
    bool save() override { return true; }
    std::uint64_t changeStamp() const override { return table_.stamp(); }

  private:
    PrefTable table_;
};

}  // namespace engine
