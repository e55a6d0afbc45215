/*
 * Stores preferences as tagged texts, one entry per key. The constructor decodes the stored
 * entries into values_, which then answers all reads; changes go to values_ at once and wait in
 * pending_ until save() encodes them into the storage. Entries are written one at a time, so a
 * save that fails partway has already stored the earlier ones.
 */
#include "engine/prefs/text_pref_store.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/log.hpp"

namespace engine {

TextPrefStore::TextPrefStore(std::unique_ptr<TextStorage> storage, std::string prefix)
    : storage_(std::move(storage)), prefix_(std::move(prefix)) {
    for (auto& [name, text] : storage_->readAll(prefix_)) {
        if (auto value = decode(text)) {
            // Keys are held without the prefix, which save() puts back: with prefix "p.", the
            // entry "p.volume" becomes "volume".
            values_.set(std::string_view(name).substr(prefix_.size()), std::move(*value));
        } else {
            logWarning("Preference store: ignoring the unreadable entry " + name);
        }
    }
}

TextPrefStore::~TextPrefStore() {
    if (!pending_.empty()) {
        save();
    }
}

std::string TextPrefStore::encode(const PrefValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return "i:" + std::to_string(*i);
    }
    if (const auto* f = std::get_if<float>(&value)) {
        // Hexadecimal: the exact bits come back, whatever the value.
        char text[48];
        std::snprintf(text, sizeof text, "f:%a", static_cast<double>(*f));
        return text;
    }
    return "s:" + std::get<std::string>(value);
}

std::optional<PrefValue> TextPrefStore::decode(std::string_view text) {
    if (text.size() < 2 || text[1] != ':') {
        return std::nullopt;
    }
    const std::string_view body = text.substr(2);
    switch (text[0]) {
        case 'i': {
            std::int32_t value = 0;
            const auto [end, error] =
                std::from_chars(body.data(), body.data() + body.size(), value);
            // The number must fill the body: "i:12x" stops at the x and "i:3000000000" is out of
            // range, so both give no value.
            if (error != std::errc() || end != body.data() + body.size() || body.empty()) {
                return std::nullopt;
            }
            return value;
        }
        case 'f': {
            // strtof needs a terminating zero, which a view does not promise.
            const std::string copy(body);
            char* end = nullptr;
            const float value = std::strtof(copy.c_str(), &end);
            // With an empty body, end already equals the end of the copy, so emptiness needs its
            // own test.
            if (copy.empty() || end != copy.c_str() + copy.size()) {
                return std::nullopt;
            }
            return value;
        }
        case 's':
            return PrefValue(std::string(body));
        default:
            return std::nullopt;
    }
}

void TextPrefStore::change(std::string_view key, std::optional<PrefValue> value) {
    if (value) {
        values_.set(key, *value);
    } else {
        values_.erase(key);
    }
    pending_.insert_or_assign(std::string(key), std::move(value));
}

bool TextPrefStore::save() {
    while (!pending_.empty()) {
        auto it = pending_.begin();
        const std::string name = prefix_ + it->first;
        if (it->second) {
            if (!storage_->write(name, encode(*it->second))) {
                // Said once, not at every save.
                if (!failing_) {
                    logError("Preference store: cannot store " + name +
                             "; the changes stay in memory");
                }
                failing_ = true;
                return false;
            }
        } else {
            storage_->remove(name);
        }
        // Erased only once handled: if the second of three changes fails, it and the third stay
        // pending, while the first is not written again.
        pending_.erase(it);
    }
    if (failing_) {
        failing_ = false;
        logInfo("Preference store: stored again");
    }
    return true;
}

}  // namespace engine
