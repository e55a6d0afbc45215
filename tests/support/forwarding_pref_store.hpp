#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/prefs.hpp"

namespace test_support {

// Hands every call to another store, which must outlive this one. Tests install one of these
// when the real store has to survive the installed one (a second scene starting on what the first
// left, as a restarted program does) or when they want to see some of the calls.
class ForwardingPrefStore : public engine::PrefStore {
  public:
    explicit ForwardingPrefStore(engine::PrefStore& target) : target_(target) {}

    void setInt(std::string_view key, std::int32_t value) override { target_.setInt(key, value); }
    void setFloat(std::string_view key, float value) override { target_.setFloat(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        target_.setString(key, value);
    }
    std::int32_t getInt(std::string_view key) const override { return target_.getInt(key); }
    float getFloat(std::string_view key) const override { return target_.getFloat(key); }
    std::string getString(std::string_view key) const override { return target_.getString(key); }
    bool hasKey(std::string_view key) const override { return target_.hasKey(key); }
    void deleteKey(std::string_view key) override { target_.deleteKey(key); }
    bool save() override { return target_.save(); }
    std::uint64_t changeStamp() const override { return target_.changeStamp(); }

  private:
    engine::PrefStore& target_;
};

}  // namespace test_support
