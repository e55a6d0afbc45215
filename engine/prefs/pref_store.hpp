#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The platform's key-value preference store: one typed value (32-bit integer, 32-bit float or
// UTF-8 string) per text key. Writes stay pending in memory until save(); reads see them at once.
// Reading a key with the wrong type, or a missing key, gives 0, 0 or the empty string.
class PrefStore {
  public:
    virtual ~PrefStore() = default;

    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    virtual std::int32_t getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual std::string getString(std::string_view key) const = 0;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;

    // Writes every pending change to persistent storage now. Returns false when changes are
    // still pending afterwards (the store then keeps them and tries again at the next save).
    virtual bool save() = 0;

    // A number that changes with every change of a value (a write through this store or any
    // other way) and that no other store shares, so a reader may keep what it read for as long
    // as the number stays the same. 0 when the store cannot tell: nothing read may be kept.
    virtual std::uint64_t changeStamp() const { return 0; }
};

}  // namespace engine
