/*
 * Keeps typed values in one hash map and reads them back by exact type. The typed getters go
 * through find() and then ask the variant for their own alternative, so nothing is converted: an
 * int 3 read by getFloat gives 0.0f.
 */
#include "engine/prefs/pref_table.hpp"

namespace engine {

void PrefTable::set(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

bool PrefTable::erase(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return false;
    }
    values_.erase(it);
    return true;
}

const PrefValue* PrefTable::find(std::string_view key) const {
    auto it = values_.find(key);
    // Points into the map: it survives later insertions, even a rehash, but not the erasing of
    // this key.
    return it == values_.end() ? nullptr : &it->second;
}

std::int32_t PrefTable::getInt(std::string_view key) const {
    const PrefValue* value = find(key);
    const auto* number = value ? std::get_if<std::int32_t>(value) : nullptr;
    return number ? *number : 0;
}

float PrefTable::getFloat(std::string_view key) const {
    const PrefValue* value = find(key);
    const auto* number = value ? std::get_if<float>(value) : nullptr;
    return number ? *number : 0.0f;
}

std::string PrefTable::getString(std::string_view key) const {
    const PrefValue* value = find(key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string();
}

}  // namespace engine
