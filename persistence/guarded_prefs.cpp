#include "persistence/guarded_prefs.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <variant>

#include "common/instance_registry.hpp"
#include "engine/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "persistence/codec.hpp"
#include "persistence/guarded_prefs_keys_config.hpp"
#include "persistence/verified_reads.hpp"

namespace {

// Stored data depends on both suffixes: if one changes, values already written no longer find
// their check entries.
constexpr std::string_view kCheckSuffix = "_encryption_check";
constexpr std::string_view kIndexSuffix = "_used_key";

GuardedPrefsKeys& currentKeys() {
    static GuardedPrefsKeys keys = GuardedPrefsKeys::builtIn();
    return keys;
}

// Counts the changes of the constants: a value checked with other constants is checked again.
std::atomic<std::uint64_t> keysChanges{0};

// The values this thread found matching their checks, while the store and the constants stay
// as they were (see verified_reads.hpp).
VerifiedReads& verifiedReads() {
    thread_local VerifiedReads reads;
    thread_local std::uint64_t keysSeen = 0;
    const std::uint64_t keys = keysChanges.load(std::memory_order_relaxed);
    if (keys != keysSeen) {
        reads.clear();
        keysSeen = keys;
    }
    return reads;
}

template <class T>
const T* keptValue(std::uint64_t stamp, std::string_view key) {
    const engine::PrefValue* kept = verifiedReads().find(stamp, key);
    return kept != nullptr ? std::get_if<T>(kept) : nullptr;
}

std::function<double()>& randomSource() {
    static std::function<double()> source;
    return source;
}

// The hook goes through the accessor, so it does not depend on the order of static initialisation.
// Once cleared, the source falls back to defaultRandom.
const single_instance::ResetHook ownRandomSource{[] { randomSource() = {}; }};

std::function<void()>& saveFailedListener() {
    static std::function<void()> listener;
    return listener;
}

// Uniform in [0, 1): the top 53 bits of one 64-bit draw (the standard distribution works out
// the generator's bit count with two logarithms on every call).
double defaultRandom() {
    static std::mt19937_64 generator{std::random_device{}()};
    // A double holds 53 bits exactly, so the largest draw stays below 1.0 instead of rounding up
    // to it.
    return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

// The name of a check entry in a buffer kept from one call to the next: a checked read looks
// up two such names, and most are too long for a string's own storage.
std::string_view entryKeyIn(std::string& buffer, std::string_view key, std::string_view suffix) {
    // The returned view points into the buffer and is good only until the next call with that
    // buffer, so callers use one name up before building another.
    buffer.assign(key).append(suffix);
    return buffer;
}

// The digest of type, private key, table key and value, joined by underscores in that order.
// Stored digests depend on this layout, so changing it makes existing values read as defaults. An
// index outside the table gives an empty string.
std::string digestFor(std::string_view type, int index, std::string_view value) {
    const GuardedPrefsKeys& keys = currentKeys();
    if (index < 0 || index >= static_cast<int>(GuardedPrefsKeys::kKeyCount)) {
        return {};
    }
    const std::string& tableKey = keys.keys[static_cast<std::size_t>(index)];
    thread_local std::string text;
    text.assign(type).append("_").append(keys.privateKey).append("_").append(tableKey);
    text.append("_").append(value);
    // The digests last worked out, since a tap that uses an item reads and writes the same few
    // counts several times over (a digest depends on nothing but its text).
    struct Known {
        std::string text;
        std::string digest;
    };
    constexpr std::size_t kKnown = 8;
    // A small ring for each thread, where the ninth new digest replaces the first. It needs no
    // clearing when the keys change, because the compared text contains them.
    thread_local std::array<Known, kKnown> known;
    thread_local std::size_t nextKnown = 0;
    for (const Known& k : known) {
        // An empty digest marks a slot that has not been filled yet.
        if (!k.digest.empty() && k.text == text) {
            return k.digest;
        }
    }
    std::string digest = persistence::md5Hex(text);
    // A failed digest is not remembered, so the next call tries again.
    if (!digest.empty()) {
        Known& slot = known[nextKnown];
        slot.text = text;
        slot.digest = digest;
        nextKnown = (nextKnown + 1) % kKnown;
    }
    return digest;
}

// Writes the check entries of a value; false when no digest could be made (the value will then
// not read back).
bool writeChecks(std::string_view key, std::string_view type, std::string_view value) {
    const int index = GuardedPrefs::PickKeyIndex();
    engine::PrefStore& store = engine::prefs();
    thread_local std::string name;
    std::string digest = digestFor(type, index, value);
    const bool made = !digest.empty();
    store.setString(entryKeyIn(name, key, kCheckSuffix), digest);
    store.setInt(entryKeyIn(name, key, kIndexSuffix), index);
    return made;
}

// Writes a value (with `write`) and its checks, and tells the kept reads. Returns the store's
// stamp after the writes, or 0 when the value will not read back.
template <class Write>
std::uint64_t writeChecked(std::string_view key, std::string_view type, std::string_view text,
                           Write write) {
    engine::PrefStore& store = engine::prefs();
    const std::uint64_t before = store.changeStamp();
    write(store);
    const bool readsBack = writeChecks(key, type, text);
    const std::uint64_t after = store.changeStamp();
    verifiedReads().wrote(before, after, key);
    return readsBack ? after : 0;
}

std::string intText(std::int32_t value) {
    char buffer[16];
    // to_chars writes no terminating zero, so the end pointer sets the length. The longest value,
    // "-2147483648", takes 11 of the 16 places.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The largest whole number not above value x 1000 (computed in float), as a whole number.
std::string floatText(float value) {
    // Floor rounds towards minus infinity: 1.2345f gives "1234" but -1.2345f gives "-1235". Setter
    // and getter must share this conversion for their digests to agree.
    double whole = std::floor(static_cast<double>(value * 1000.0f)) + 0.0;  // no "-0"
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    return buffer;
}

}  // namespace

GuardedPrefsKeys GuardedPrefsKeys::builtIn() {
    return GuardedPrefsKeys{COLORBALLS_GUARD_PRIVATE_KEY,
                            {COLORBALLS_GUARD_KEY0, COLORBALLS_GUARD_KEY1, COLORBALLS_GUARD_KEY2,
                             COLORBALLS_GUARD_KEY3, COLORBALLS_GUARD_KEY4}};
}

bool GuardedPrefsKeys::valid() const {
    auto printable = [](const std::string& text, std::size_t length) {
        if (text.size() != length) {
            return false;
        }
        for (char c : text) {
            // Spaces, control characters and bytes beyond ASCII are refused, whether char is
            // signed or not.
            if (c <= ' ' || c > '~') {
                return false;
            }
        }
        return true;
    };
    if (!printable(privateKey, kPrivateKeyLength)) {
        return false;
    }
    for (const auto& key : keys) {
        if (!printable(key, kKeyLength)) {
            return false;
        }
    }
    return true;
}

void GuardedPrefs::SetInt(std::string_view key, std::int32_t value) {
    const std::uint64_t stamp = writeChecked(
        key, "int", intText(value), [&](engine::PrefStore& store) { store.setInt(key, value); });
    verifiedReads().keep(stamp, key, value);
}

void GuardedPrefs::SetFloat(std::string_view key, float value) {
    const std::uint64_t stamp =
        writeChecked(key, "float", floatText(value),
                     [&](engine::PrefStore& store) { store.setFloat(key, value); });
    verifiedReads().keep(stamp, key, value);
}

void GuardedPrefs::SetString(std::string_view key, std::string_view value) {
    const std::uint64_t stamp = writeChecked(
        key, "string", value, [&](engine::PrefStore& store) { store.setString(key, value); });
    verifiedReads().keep(stamp, key, value);
}

namespace {

// A read checks the value's digest unless the same value was checked (or written) since the
// store last changed. `read` takes the value from the store, `text` gives the form its digest
// was made of.
template <class T, class Read, class Text>
T readChecked(std::string_view key, std::string_view type, T defaultValue, Read read, Text text) {
    engine::PrefStore& store = engine::prefs();
    const std::uint64_t stamp = store.changeStamp();
    if (const T* kept = keptValue<T>(stamp, key)) {
        return *kept;
    }
    T value = read(store);
    if (!GuardedPrefs::CheckEncryption(key, type, text(value))) {
        return defaultValue;
    }
    verifiedReads().keep(stamp, key, value);
    return value;
}

}  // namespace

std::int32_t GuardedPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return readChecked(
        key, "int", defaultValue, [key](engine::PrefStore& store) { return store.getInt(key); },
        intText);
}

float GuardedPrefs::GetFloat(std::string_view key, float defaultValue) {
    return readChecked(
        key, "float", defaultValue, [key](engine::PrefStore& store) { return store.getFloat(key); },
        floatText);
}

std::string GuardedPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return readChecked(
        key, "string", std::string(defaultValue),
        [key](engine::PrefStore& store) { return store.getString(key); },
        [](const std::string& value) { return std::string_view(value); });
}

bool GuardedPrefs::HasKey(std::string_view key) {
    return engine::prefs().hasKey(key);
}

void GuardedPrefs::DeleteKey(std::string_view key) {
    engine::PrefStore& store = engine::prefs();
    const std::uint64_t before = store.changeStamp();
    thread_local std::string name;
    store.deleteKey(key);
    store.deleteKey(entryKeyIn(name, key, kCheckSuffix));
    store.deleteKey(entryKeyIn(name, key, kIndexSuffix));
    verifiedReads().wrote(before, store.changeStamp(), key);
}

// The listener hears only of failed saves; with none set, a failure passes silently.
void GuardedPrefs::Save() {
    if (!engine::prefs().save()) {
        // A copy: the listener may replace itself.
        if (std::function<void()> listener = saveFailedListener()) {
            listener();
        }
    }
}

void GuardedPrefs::SetSaveFailedListener(std::function<void()> listener) {
    saveFailedListener() = std::move(listener);
}

std::string GuardedPrefs::Md5(std::string_view strToEncrypt) {
    return persistence::md5Hex(strToEncrypt);
}

std::string GuardedPrefs::Digest(std::string_view type, int index, std::string_view value) {
    return digestFor(type, index, value);
}

int GuardedPrefs::PickKeyIndex() {
    const auto& source = randomSource();
    double r = source ? source() : defaultRandom();
    // With five keys, a draw of 0.75 gives floor(3.75) = 3. The clamp is for a replaced source
    // that leaves the range: 1.0 would give 5 and becomes 4.
    int index = static_cast<int>(std::floor(r * GuardedPrefsKeys::kKeyCount));
    return std::clamp(index, 0, static_cast<int>(GuardedPrefsKeys::kKeyCount) - 1);
}

void GuardedPrefs::SaveEncryption(std::string_view key, std::string_view type,
                                  std::string_view value) {
    engine::PrefStore& store = engine::prefs();
    const std::uint64_t before = store.changeStamp();
    writeChecks(key, type, value);
    // The checks of a value were written without it: the value may no longer read back.
    verifiedReads().wrote(before, store.changeStamp(), key);
}

bool GuardedPrefs::CheckEncryption(std::string_view key, std::string_view type,
                                   std::string_view value) {
    thread_local std::string name;
    engine::PrefStore& store = engine::prefs();
    std::int32_t index = store.getInt(entryKeyIn(name, key, kIndexSuffix));
    // The index comes from stored data, so it is checked before it selects a key.
    if (index < 0 || index >= static_cast<std::int32_t>(GuardedPrefsKeys::kKeyCount)) {
        return false;
    }
    // An empty result means no digest could be computed. It has to fail by itself, since it would
    // equal a missing check entry.
    std::string expected = digestFor(type, index, value);
    // A missing check entry reads as the empty string, which no digest equals.
    return !expected.empty() && store.getString(entryKeyIn(name, key, kCheckSuffix)) == expected;
}

bool GuardedPrefs::SetKeys(GuardedPrefsKeys keys) {
    if (!keys.valid()) {
        engine::logError(
            "GuardedPrefs: refusing check keys that are not 19 and 5 x 8 printable characters");
        return false;
    }
    currentKeys() = std::move(keys);
    keysChanges.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Refers to the live set, so a later successful SetKeys shows through a reference that is still
// held.
const GuardedPrefsKeys& GuardedPrefs::Keys() {
    return currentKeys();
}

// Passing an empty function brings back the built-in generator.
void GuardedPrefs::SetRandomSource(std::function<double()> source) {
    randomSource() = std::move(source);
}
