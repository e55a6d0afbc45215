/*
 * Checks which addresses may be opened and how they are handed on. The first tests use a replaced
 * open function, so nothing is started; the DesktopOpener tests let the real path run against a
 * small xdg-open script found through PATH. A failure can show at once, as a false result with a
 * report, or later from the started program, through the callback alone. PATH belongs to the whole
 * process, so the fixture puts it back after each test.
 */
#include "engine/sdl/web_address.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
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

TEST(WebAddress, HandsAcceptedAddressesToTheDesktopUnchangedAndLogsFailures) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        lines.emplace_back(level, std::string(text));
    });
    std::vector<std::string> opened;
    // Captured by reference, so changing it later changes what the installed function returns.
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
    // Success may log, but at Info level; the loop does not ask for a line to be there.
    for (const auto& [level, text] : lines) {
        EXPECT_EQ(level, LogLevel::Info) << text;
    }

    lines.clear();
    opened.clear();
    // A refused address does not reach the open function and leaves one warning as its trace.
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].first, LogLevel::Warning);

    lines.clear();
    answer = -1;  // the desktop could not open it: told, with the reason
    std::vector<std::string> problems;
    EXPECT_FALSE(opener.open("https://example.com/",
                             [&problems](std::string problem) { problems.push_back(problem); }));
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_NE(problems[0].find("https://example.com/"), std::string::npos) << problems[0];
}

// A folder with stand-ins for xdg-open, and PATH set to it for the test.
class DesktopOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("colorballs-opener-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "bin");
        // getenv returns a pointer into the environment, which setenv may change, so the value is
        // copied into a string right away.
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }

    // An xdg-open that writes how many arguments it had and the first one, then exits with
    // `status`.
    void installOpener(int status) {
        const std::filesystem::path script = folder_ / "bin" / "xdg-open";
        // The doubled backslashes reach the script as \n, which printf turns into line breaks.
        // Called with one address, the script writes "1", a line break, the address and another
        // line break. The output path stands in single quotes, so a space in it does not split it.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > '"
                              << (folder_ / "args").string() << "'\nexit " << status << "\n";
        // A new file has no execute permission by default, and findProgram passes over files
        // without it.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    void usePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }
    std::string bin() const { return (folder_ / "bin").string(); }
    // Gives an empty string as long as the script has not created its file.
    std::string written() const {
        std::ifstream in(folder_ / "args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
    std::string savedPath_;
};

// What an opener reported, from whichever thread it came.
struct Reports {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> problems;

    WebAddressOpener::NotOpened sink() {
        // The callback keeps a pointer to this object, so the Reports must still exist whenever
        // the opener calls it.
        return [this](std::string problem) {
            const std::lock_guard lock(mutex);
            problems.push_back(std::move(problem));
            arrived.notify_all();
        };
    }
    // The reports after waiting up to `wait` for the first one.
    std::vector<std::string> within(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        // The lock is released during the wait, so the callback can add its report. The condition
        // is tested before waiting as well, so a report that came earlier is not missed, and a
        // wake without a report does not end the wait.
        arrived.wait_for(lock, wait, [this] { return !problems.empty(); });
        // The copy is made while the lock is still held.
        return problems;
    }
};

TEST_F(DesktopOpener, WithoutXdgOpenInPathTheFailureIsToldAtOnceNamingTheAddress) {
    usePath(bin() + ":/nonexistent");  // a PATH without any xdg-open
    WebAddressOpener opener;
    Reports reports;
    EXPECT_FALSE(opener.open("https://colorballs.org/", reports.sink()));
    // Waiting zero milliseconds accepts only a report that was made before open returned.
    const std::vector<std::string> problems = reports.within(std::chrono::milliseconds(0));
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_NE(problems[0].find("https://colorballs.org/"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("xdg-open"), std::string::npos) << problems[0];
}

TEST_F(DesktopOpener, AnOpenerThatFailsIsReportedAndOneThatSucceedsIsNot) {
    ScopedLogSink sink([](LogLevel, std::string_view) {});
    // The search has to get past the relative folder to reach the script.
    usePath("relative/bin:" + bin());
    installOpener(4);  // xdg-open's status when the action failed
    {
        WebAddressOpener opener;
        Reports reports;
        // True says that the program was started, not that it succeeded; its exit status arrives
        // later through the callback.
        EXPECT_TRUE(opener.open("appstream://org.colorballs.Colorballs", reports.sink()));
        const std::vector<std::string> problems = reports.within(std::chrono::seconds(5));
        ASSERT_EQ(problems.size(), 1U);
        EXPECT_NE(problems[0].find("exited with status 4"), std::string::npos) << problems[0];
        EXPECT_EQ(written(), "1\nappstream://org.colorballs.Colorballs\n");
    }
    // Replaces the script in place, so the same PATH now leads to one that succeeds.
    installOpener(0);
    WebAddressOpener opener;
    Reports reports;
    // Shell syntax reaches the opener as one plain argument: no shell ever reads it.
    const std::string address = "https://example.com/$(touch${IFS}x);`id`'\"";
    EXPECT_TRUE(opener.open(address, reports.sink()));
    for (int i = 0; i < 200 && written().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Well past its exit and the worker's next look at it: nothing to report.
    EXPECT_TRUE(reports.within(std::chrono::milliseconds(300)).empty());
    EXPECT_EQ(written(), "1\n" + address + "\n");
}

TEST_F(DesktopOpener, FindsOnlyExecutableFilesInAbsoluteFolders) {
    installOpener(0);
    const std::string opener = bin() + "/xdg-open";
    EXPECT_EQ(findProgram("xdg-open", "/nonexistent:" + bin()), opener);
    // A slash at the end of the folder must not be doubled in the result.
    EXPECT_EQ(findProgram("xdg-open", bin() + "/"), opener);
    // In a PATH, an empty entry and "." both stand for the current folder; neither may give a
    // result here.
    EXPECT_EQ(findProgram("xdg-open", "/nonexistent::."), "");
    EXPECT_EQ(findProgram("xdg-open", ""), "");
    // Reading and writing stay allowed, so the missing execute permission alone has to rule the
    // file out.
    std::filesystem::permissions(
        opener, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(findProgram("xdg-open", bin()), "");  // not executable
    // Folders normally carry the execute permission too, so a test for that permission alone would
    // accept this one.
    std::filesystem::create_directories(folder_ / "dir" / "xdg-open");
    EXPECT_EQ(findProgram("xdg-open", (folder_ / "dir").string()), "");  // a folder
}

}  // namespace
}  // namespace engine::sdl
