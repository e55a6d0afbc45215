#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs/pref_database.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/prefs/pref_table.hpp"

namespace engine {

// A storage of named texts, such as the browser's localStorage.
class TextStorage {
  public:
    virtual ~TextStorage() = default;
    // Every stored (name, text) whose name starts with `prefix`.
    virtual std::vector<std::pair<std::string, std::string>> readAll(std::string_view prefix) = 0;
    // False when the text could not be stored (storage full or switched off).
    virtual bool write(std::string_view name, std::string_view text) = 0;
    virtual void remove(std::string_view name) = 0;
};

// The preference store on a text storage: each key is stored as its own entry, named
// `prefix` + key, holding its type and value ("i:12", "f:0x1.8p+0", "s:text"). Entries that do
// not read as a value are ignored. Writes stay pending until save(); a save that cannot store
// a change keeps it (and those after it) pending for the next save.
class TextPrefStore final : public PrefStore {
  public:
    TextPrefStore(std::unique_ptr<TextStorage> storage, std::string prefix);
    ~TextPrefStore() override;
    TextPrefStore(const TextPrefStore&) = delete;
    TextPrefStore& operator=(const TextPrefStore&) = delete;

    void setInt(std::string_view key, std::int32_t value) override { change(key, value); }
    void setFloat(std::string_view key, float value) override { change(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        change(key, PrefValue(std::string(value)));
    }

    std::int32_t getInt(std::string_view key) const override { return values_.getInt(key); }
    float getFloat(std::string_view key) const override { return values_.getFloat(key); }
    std::string getString(std::string_view key) const override { return values_.getString(key); }

    bool hasKey(std::string_view key) const override { return values_.contains(key); }
    void deleteKey(std::string_view key) override { change(key, std::nullopt); }

    bool save() override;
    std::uint64_t changeStamp() const override { return values_.stamp(); }

    std::size_t pendingCount() const { return pending_.size(); }

    // The stored text of a value, and the value of a stored text (none when it is not one).
    static std::string encode(const PrefValue& value);
    static std::optional<PrefValue> decode(std::string_view text);

  private:
    void change(std::string_view key, std::optional<PrefValue> value);

    std::unique_ptr<TextStorage> storage_;
    std::string prefix_;
    PrefTable values_;
    PrefChanges pending_;
    bool failing_ = false;
};

}  // namespace engine
