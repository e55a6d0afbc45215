#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"

namespace test_support {

// A store in memory that counts its saves, so a test can tell whether a step wrote it through.
class CountingPrefStore final : public engine::PrefStore {
  public:
    void setInt(std::string_view key, std::int32_t value) override { inner_.setInt(key, value); }
    void setFloat(std::string_view key, float value) override { inner_.setFloat(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        inner_.setString(key, value);
    }
    std::int32_t getInt(std::string_view key) const override { return inner_.getInt(key); }
    float getFloat(std::string_view key) const override { return inner_.getFloat(key); }
    std::string getString(std::string_view key) const override { return inner_.getString(key); }
    bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
    void deleteKey(std::string_view key) override { inner_.deleteKey(key); }
    bool save() override {
        ++saves;
        return true;
    }

    int saves = 0;

  private:
    engine::MemoryPrefStore inner_;
};

}  // namespace test_support
