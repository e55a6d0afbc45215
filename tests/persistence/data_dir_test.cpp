/*
 * Checks where the data and cache directories land for different environment settings. Each case
 * sets its variables through ScopedEnv, calls the function while they are in force, and gets the
 * old values back when the scope ends. The variables belong to the whole process, so the cases
 * must not run in parallel threads.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/prefs/data_dir.hpp"

namespace {

// Sets or unsets an environment variable for the lifetime of this object.
class ScopedEnv {
  public:
    // A null value means unset, which differs from an empty string. The old value is copied
    // because the pointer from getenv may stop being valid once the variable changes.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An absolute XDG path wins over HOME. A relative or empty one is ignored, just like an unset
    // one, and the path is built from HOME.
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/colorballs"},
        {"relative/data", "/home/u", "/home/u/.local/share/colorballs"},
        {"", "/home/u", "/home/u/.local/share/colorballs"},
        {nullptr, "/home/u", "/home/u/.local/share/colorballs"},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        auto dir = engine::defaultDataDir("colorballs");
        ASSERT_TRUE(dir.has_value());
        EXPECT_EQ(dir->string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(DefaultCacheDir, FollowsXdgCacheHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/xdg/cache", "/xdg/cache/colorballs"},
        {"relative/cache", "/home/u/.cache/colorballs"},
        {nullptr, "/home/u/.cache/colorballs"},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv home("HOME", "/home/u");
        auto dir = engine::defaultCacheDir("colorballs");
        ASSERT_TRUE(dir.has_value());
        EXPECT_EQ(dir->string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(DefaultDataDir, FallsBackToTheUserDatabaseWithoutHome) {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    auto dir = engine::defaultDataDir("colorballs");
    // The test user has a home directory in the user database on any sane machine.
    ASSERT_TRUE(dir.has_value());
    // The home directory differs between machines, so only the fixed end of the path,
    // share/colorballs, is compared.
    EXPECT_TRUE(dir->is_absolute());
    EXPECT_EQ(dir->filename(), "colorballs");
    EXPECT_EQ(dir->parent_path().filename(), "share");
}

}  // namespace
