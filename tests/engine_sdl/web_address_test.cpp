/*
 * Checks which addresses count as openable and what the opener does with them. An address is
 * tested first; only an accepted one reaches the open function, whose result decides between
 * success and failure. A replaced open function and a log sink record both steps, so no browser
 * starts.
 */
#include "engine/sdl/web_address.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

TEST(WebAddress, AcceptsOnlyAbsoluteHttpHttpsAndAppstreamAddresses) {
    // The scheme is matched without regard to case. A host must follow it, so a slash or a port
    // directly after "://" is refused, as are spaces and line breaks anywhere.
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

TEST(WebAddress, HandsAcceptedAddressesToTheDesktopUnchangedAndLogsFailures) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        lines.emplace_back(level, std::string(text));
    });
    std::vector<std::string> opened;
    // Captured by reference, so changing it later changes what the same open function returns.
    int answer = 0;
    WebAddressOpener opener;
    opener.setOpenFunction([&](const char* url) {
        opened.emplace_back(url);
        return answer;
    });
    // Shell syntax in the address reaches the opener as one plain string.
    EXPECT_TRUE(opener.open("https://example.com/$(reboot);`id`"));
    EXPECT_TRUE(opener.open("appstream://org.colorballs.Colorballs"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/$(reboot);`id`",
                                                "appstream://org.colorballs.Colorballs"}));
    // Successful opens may log, but at Info level only.
    for (const auto& [level, text] : lines) {
        EXPECT_EQ(level, LogLevel::Info) << text;
    }

    lines.clear();
    opened.clear();
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    // The refusal comes before the open function is called and leaves a single warning.
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].first, LogLevel::Warning);

    lines.clear();
    answer = -1;  // the desktop could not open it
    EXPECT_FALSE(opener.open("https://example.com/"));
    ASSERT_EQ(lines.size(), 1U);
    // A failed open is logged as an error, which tells it apart from a refused address.
    EXPECT_EQ(lines[0].first, LogLevel::Error);
}

}  // namespace
}  // namespace engine::sdl
