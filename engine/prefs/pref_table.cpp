/*
 * Keeps the values in a hash map and takes a new stamp after each change, so readers can compare
 * stamps instead of values. The typed reads share find() and accept only the exact stored type.
 */
#include "engine/prefs/pref_table.hpp"

#include <atomic>

namespace engine {

std::uint64_t PrefTable::nextStamp() {
    // Shared by every table, so that no two tables (nor two states of one) have the same stamp;
    // atomic because a store may be opened off the main thread.
    static std::atomic<std::uint64_t> sequence{0};
    // fetch_add returns the old count, so the first stamp is 1 and 0 stays free for stores that
    // cannot tell.
    return sequence.fetch_add(1, std::memory_order_relaxed) + 1;
}

PrefTable& PrefTable::operator=(const PrefTable& other) {
    if (this != &other) {
        values_ = other.values_;
        restamp();
    }
    return *this;
}

PrefTable& PrefTable::operator=(PrefTable&& other) noexcept {
    if (this != &other) {
        values_ = std::move(other.values_);
        // A moved-from map has unspecified contents; clearing makes it surely empty.
        other.values_.clear();
        restamp();
        other.restamp();
    }
    return *this;
}

void PrefTable::set(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    // Storing an equal value also takes a new stamp.
    restamp();
}

bool PrefTable::erase(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return false;
    }
    values_.erase(it);
    restamp();
    return true;
}

// The pointer survives inserts of other keys, but not erasing this key or assigning the table.
const PrefValue* PrefTable::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::int32_t PrefTable::getInt(std::string_view key) const {
    const PrefValue* value = find(key);
    const auto* number = value ? std::get_if<std::int32_t>(value) : nullptr;
    return number ? *number : 0;
}

float PrefTable::getFloat(std::string_view key) const {
    const PrefValue* value = find(key);
    // No conversion: after set(key, 3), getFloat gives 0, not 3.
    const auto* number = value ? std::get_if<float>(value) : nullptr;
    return number ? *number : 0.0f;
}

std::string PrefTable::getString(std::string_view key) const {
    const PrefValue* value = find(key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string();
}

}  // namespace engine
