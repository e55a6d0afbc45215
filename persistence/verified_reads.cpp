#include "persistence/verified_reads.hpp"

#include <utility>
#include <variant>

namespace {

bool keepable(const engine::PrefValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text == nullptr || text->size() <= VerifiedReads::kLongestKeptText;
}

// Whether a write of one checked key can touch what another one reads: a key's check entries
// are named by its key and a suffix, so either key being the start of the other is enough.
bool mayShareEntries(std::string_view a, std::string_view b) {
    return a.starts_with(b) || b.starts_with(a);
}

}  // namespace

VerifiedReads::Entry* VerifiedReads::entryFor(std::string_view key) {
    for (Entry& e : entries_) {
        if (e.used && e.key == key) {
            return &e;
        }
    }
    return nullptr;
}

const engine::PrefValue* VerifiedReads::find(std::uint64_t stamp, std::string_view key) const {
    if (stamp == 0 || stamp != stamp_) {
        return nullptr;
    }
    for (const Entry& e : entries_) {
        if (e.used && e.key == key) {
            return &e.value;
        }
    }
    return nullptr;
}

void VerifiedReads::keep(std::uint64_t stamp, std::string_view key, engine::PrefValue value) {
    if (stamp == 0 || !keepable(value)) {
        return;
    }
    if (stamp != stamp_) {
        clear();
        stamp_ = stamp;
    }
    Entry* entry = entryFor(key);
    if (entry == nullptr) {
        entry = &entries_[next_];
        next_ = (next_ + 1) % kEntries;
        entry->key.assign(key);
        entry->used = true;
    }
    entry->value = std::move(value);
}

void VerifiedReads::wrote(std::uint64_t before, std::uint64_t after, std::string_view key,
                          std::optional<engine::PrefValue> value) {
    if (before == 0 || before != stamp_) {
        // What was kept is from another state of the store; only this value is known now.
        clear();
    } else {
        for (Entry& e : entries_) {
            if (e.used && mayShareEntries(e.key, key)) {
                e.used = false;
            }
        }
    }
    stamp_ = after;
    if (value) {
        keep(after, key, std::move(*value));
    }
}

void VerifiedReads::clear() {
    for (Entry& e : entries_) {
        e.used = false;
    }
    stamp_ = 0;
}
