#include "engine/sdl/web_address.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

TEST(WebAddress, AcceptsOnlyAbsoluteHttpHttpsAndAppstreamAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://play.example.com/store/apps/details?id=x", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://user@example.com:8080/a#b", true},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"appstream://org.colorballs.Colorballs", true},
        {"appstream://", false},
        {"appstream://org.x.Y foo", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/;rm${IFS}-rf${IFS}~", true},  // harmless: no shell ever sees it
        {"", false},
    };
    for (const auto& [address, ok] : cases) {
        EXPECT_EQ(isOpenableWebAddress(address), ok) << address;
    }
}

// Waits (briefly) until every started helper has been reaped.
bool reapAll(WebAddressOpener& opener) {
    for (int i = 0; i < 500 && opener.pendingCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opener.reap();
    }
    return opener.pendingCount() == 0;
}

TEST(WebAddress, StartsTheLauncherWithoutAShellAndReapsIt) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        lines.emplace_back(level, std::string(text));
    });
    WebAddressOpener opener;
    opener.setLauncher("true");
    // Shell syntax in the address reaches the launcher as one plain argument.
    EXPECT_TRUE(opener.open("https://example.com/$(reboot);`id`"));
    EXPECT_TRUE(reapAll(opener));
    for (const auto& [level, text] : lines) {
        EXPECT_EQ(level, LogLevel::Info) << text;
    }

    lines.clear();
    opener.setLauncher("false");
    EXPECT_TRUE(opener.open("https://example.com/"));
    EXPECT_TRUE(reapAll(opener));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().first, LogLevel::Warning);
}

TEST(WebAddress, RefusalsAndMissingLauncherAreLoggedNotFatal) {
    std::vector<LogLevel> levels;
    ScopedLogSink sink([&](LogLevel level, std::string_view) { levels.push_back(level); });
    WebAddressOpener opener;
    opener.setLauncher("true");
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    ASSERT_EQ(levels.size(), 1U);
    EXPECT_EQ(levels[0], LogLevel::Warning);
    EXPECT_EQ(opener.pendingCount(), 0U);

    levels.clear();
    opener.setLauncher("cb-no-such-program-anywhere");
    EXPECT_FALSE(opener.open("https://example.com/"));
    ASSERT_EQ(levels.size(), 1U);
    EXPECT_EQ(levels[0], LogLevel::Error);
    EXPECT_EQ(opener.pendingCount(), 0U);
}

}  // namespace
}  // namespace engine::sdl
