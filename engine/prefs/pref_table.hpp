#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // Looked up by string_view without making a string. Hashed rather than ordered: the keys
    // share long beginnings ("BoostItemCount_Bomb", "BoostItemCount_Bomb_used_key"), which made
    // every step of an ordered search a long compare, several times per stored value read.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> values_;
};

}  // namespace engine
