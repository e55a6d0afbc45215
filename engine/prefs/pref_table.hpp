#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One stored value: the type is part of the value.
using PrefValue = std::variant<std::int32_t, float, std::string>;

// The in-memory map behind every store, with the typed reads of PrefStore.
class PrefTable {
  public:
    void set(std::string_view key, PrefValue value);
    // Returns whether the key was there.
    bool erase(std::string_view key);
    const PrefValue* find(std::string_view key) const;

    std::int32_t getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    std::string getString(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

  private:
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace engine
