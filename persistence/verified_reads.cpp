#include "persistence/verified_reads.hpp"

#include <variant>

namespace {

// Whether a write of one checked key can touch what another one reads: a key's check entries
// are named by its key and a suffix, so either key being the start of the other is enough.
bool mayShareEntries(std::string_view a, std::string_view b) {
    return a.starts_with(b) || b.starts_with(a);
}

}  // namespace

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

VerifiedReads::Entry* VerifiedReads::slotFor(std::uint64_t stamp, std::string_view key) {
    if (stamp == 0) {
        return nullptr;
    }
    if (stamp != stamp_) {
        clear();
        stamp_ = stamp;
    }
    for (Entry& e : entries_) {
        if (e.used && e.key == key) {
            return &e;
        }
    }
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    entry.key.assign(key);
    entry.used = true;
    return &entry;
}

void VerifiedReads::keep(std::uint64_t stamp, std::string_view key, std::int32_t value) {
    if (Entry* entry = slotFor(stamp, key)) {
        entry->value.emplace<std::int32_t>(value);
    }
}

void VerifiedReads::keep(std::uint64_t stamp, std::string_view key, float value) {
    if (Entry* entry = slotFor(stamp, key)) {
        entry->value.emplace<float>(value);
    }
}

void VerifiedReads::keep(std::uint64_t stamp, std::string_view key, std::string_view value) {
    if (value.size() > kLongestKeptText) {
        return;
    }
    if (Entry* entry = slotFor(stamp, key)) {
        entry->value.emplace<std::string>(value);
    }
}

void VerifiedReads::wrote(std::uint64_t before, std::uint64_t after, std::string_view key) {
    if (before == 0 || before != stamp_) {
        // What was kept is from another state of the store.
        clear();
    } else {
        for (Entry& e : entries_) {
            if (e.used && mayShareEntries(e.key, key)) {
                e.used = false;
            }
        }
    }
    stamp_ = after;
}

void VerifiedReads::clear() {
    for (Entry& e : entries_) {
        e.used = false;
    }
    stamp_ = 0;
}
