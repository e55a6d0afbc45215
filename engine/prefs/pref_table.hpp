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
    PrefTable() = default;
    // A copy or a moved-to table is another table: it takes a stamp of its own.
    PrefTable(const PrefTable& other) : values_(other.values_) {}
    PrefTable(PrefTable&& other) noexcept : values_(std::move(other.values_)) {
        other.values_.clear();
        other.restamp();
    }
    PrefTable& operator=(const PrefTable& other);
    PrefTable& operator=(PrefTable&& other) noexcept;

    void set(std::string_view key, PrefValue value);
    // Returns whether the key was there.
    bool erase(std::string_view key);
    const PrefValue* find(std::string_view key) const;

    std::int32_t getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    std::string getString(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    bool empty() const { return values_.empty(); }
    // Calls visit(key, value) for every value, in no particular order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const auto& [key, value] : values_) {
            visit(key, value);
        }
    }

    // Tells this state of this table from every other state of any table in the process: each
    // change takes a new number from one sequence shared by all tables (never 0).
    std::uint64_t stamp() const { return stamp_; }

  private:
    void restamp() { stamp_ = nextStamp(); }
    static std::uint64_t nextStamp();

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
    std::uint64_t stamp_ = nextStamp();
};

}  // namespace engine
