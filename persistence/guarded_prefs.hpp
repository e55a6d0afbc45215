#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The constants mixed into every check digest. A build reads values written by another build
// only when both use the same ones. They make edited values fall back to defaults; they are not
// secrets (the values themselves stay readable in the store).
//
// The defaults are built in; a build changes them with the CMake cache variables
// COLORBALLS_GUARD_PRIVATE_KEY (19 characters) and COLORBALLS_GUARD_KEY0 to COLORBALLS_GUARD_KEY4
// (8 characters each), all printable ASCII without spaces; a program may also call
// GuardedPrefs::SetKeys before its first read.
struct GuardedPrefsKeys {
    static constexpr std::size_t kPrivateKeyLength = 19;
    static constexpr std::size_t kKeyLength = 8;
    static constexpr std::size_t kKeyCount = 5;

    std::string privateKey;
    std::array<std::string, kKeyCount> keys;

    // The build's constants.
    static GuardedPrefsKeys builtIn();
    // Lengths right and every character printable ASCII other than space.
    bool valid() const;
};

// The only way the game reads and writes stored values. Each value K is written in plain form
// with two check entries beside it: K + "_encryption_check", the MD5 of
// "<type>_<privateKey>_<keys[i]>_<value text>", and K + "_used_key", the index i, picked at
// random. A read returns the value only while the digest still matches, else the caller's
// default.
class GuardedPrefs {
  public:
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Asks the store to write pending changes now. When some stay unwritten (a full disk, a file
    // that cannot be written), the store keeps them for the next save and the listener is told.
    static void Save();
    // The one listener told of each Save() that left changes unwritten; empty for none.
    static void SetSaveFailedListener(std::function<void()> listener);

    static std::string Md5(std::string_view strToEncrypt);
    static void SaveEncryption(std::string_view key, std::string_view type, std::string_view value);
    static bool CheckEncryption(std::string_view key, std::string_view type,
                                std::string_view value);

    // The check digest of a value text as the check entries hold it: the MD5 of
    // "<type>_<privateKey>_<keys[index]>_<value>", or empty for an index outside 0 to 4. Other
    // stores of the game (the score table) sign their rows with it.
    static std::string Digest(std::string_view type, int index, std::string_view value);
    // A key-table index picked from the random source, as a write picks it.
    static int PickKeyIndex();

    // Replaces the constants; an invalid set is refused (logged, false).
    static bool SetKeys(GuardedPrefsKeys keys);
    static const GuardedPrefsKeys& Keys();

    // Replaces the source of the key index: a function giving numbers in [0, 1). An empty
    // function restores the built-in random source.
    static void SetRandomSource(std::function<double()> source);
};
