// The window size kept between runs, and the log level chosen from the command line and the
// environment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/log_level.hpp"
#include "app/window_size_file.hpp"

namespace app {
namespace {

// Exercises both start-up choices through their free functions alone, without running the program.
// The fixture gives every window-size test a scratch folder, which the test fills by hand or
// through writeWindowSize and reads back with readWindowSize. A result without a value means there
// is no usable size. The log level test needs no files and walks a table through chooseLogLevel.
class WindowSizeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps two runs at the same time apart. The folder is only named and
        // cleared here, so a test that writes files by hand must create it first.
        dir_ =
            std::filesystem::temp_directory_path() / ("cb_window_size_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

TEST_F(WindowSizeFile, ARememberedSizeComesBackAndReplacesTheLastOne) {
    // Neither folder in this path exists yet, so the first write has to make both.
    const auto file = dir_ / "nested" / "window.conf";
    EXPECT_FALSE(readWindowSize(file).has_value());  // nothing remembered yet
    ASSERT_TRUE(writeWindowSize(file, {600, 1000}));
    EXPECT_EQ(readWindowSize(file), (WindowSize{600, 1000}));
    ASSERT_TRUE(writeWindowSize(file, {720, 1280}));
    EXPECT_EQ(readWindowSize(file), (WindowSize{720, 1280}));
    // A finished write leaves nothing under the temporary name beside the file.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

TEST_F(WindowSizeFile, DamagedOrOutlandishFilesAreIgnored) {
    std::filesystem::create_directories(dir_);
    const auto file = dir_ / "window.conf";
    const char* contents[] = {
        "",
        "width=600\n",
        "width=600\nheight=tall\n",
        "width=600\nheight=100000\n",
        "width=-5\nheight=900\n",
        "width=60\nheight=900\n",
        "width=600 \nheight=900\n",
    };
    // Each temporary stream closes at the end of its statement, so the text is in the file before
    // it is read.
    for (const char* text : contents) {
        { std::ofstream(file, std::ios::trunc) << text; }
        EXPECT_FALSE(readWindowSize(file).has_value()) << text;
    }
    {
        // The last two lines would be a good size on their own, so the refusal comes from the 1000
        // characters in front of them.
        std::ofstream(file, std::ios::trunc)
            << std::string(1000, '#') << "\nwidth=600\nheight=900\n";
    }
    EXPECT_FALSE(readWindowSize(file).has_value()) << "an oversized file";
    { std::ofstream(file, std::ios::trunc) << "height=900\nwidth=600\n"; }
    // The keys may come in either order. This also shows 600 and 900 to be acceptable, so the
    // cases above fail because of their other line.
    EXPECT_EQ(readWindowSize(file), (WindowSize{600, 900}));
}

// Something other than a file in its place is ignored, at once: a FIFO nobody writes to would
// otherwise hold the start up for good.
TEST_F(WindowSizeFile, AFifoOrADirectoryInItsPlaceIsIgnoredWithoutWaiting) {
    std::filesystem::create_directories(dir_);
    const auto fifo = dir_ / "fifo" / "window.conf";
    std::filesystem::create_directories(fifo.parent_path());
    // Without the FIFO the read below would find no file and pass for the wrong reason.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readWindowSize(fifo).has_value());
    const auto directory = dir_ / "dir" / "window.conf";
    std::filesystem::create_directories(directory);
    EXPECT_FALSE(readWindowSize(directory).has_value());
    // The next size written takes the FIFO's place, and a FIFO under the temporary name is
    // no obstacle either.
    ASSERT_EQ(mkfifo((fifo.string() + ".new").c_str(), 0600), 0);
    ASSERT_TRUE(writeWindowSize(fifo, {600, 1000}));
    EXPECT_EQ(readWindowSize(fifo), (WindowSize{600, 1000}));
}

TEST_F(WindowSizeFile, LivesInTheChosenDataFolderOrTheConfigFolder) {
    EXPECT_EQ(windowSizeFile(std::string("/tmp/play")),
              std::filesystem::path("/tmp/play/window.conf"));
    // The value is copied before setenv, which may invalidate the pointer; afterwards the pointer
    // only tells unset from empty.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(windowSizeFile(std::nullopt),
              std::filesystem::path("/tmp/cfg/colorballs/window.conf"));
    if (old != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

TEST(LogLevel, VerboseThenTheEnvironmentThenWarnings) {
    using engine::LogLevel;
    struct Case {
        bool verbose;
        const char* environment;
        LogLevel level;
        bool problem;
    };
    // Letter case does not matter, and an empty variable counts as unset. An unknown word such as
    // "debug" gives Warning and a problem text, while --verbose gives Info even over "error".
    const Case cases[] = {
        {false, nullptr, LogLevel::Warning, false},   {false, "", LogLevel::Warning, false},
        {false, "info", LogLevel::Info, false},       {false, "Error", LogLevel::Error, false},
        {false, "WARNING", LogLevel::Warning, false}, {false, "debug", LogLevel::Warning, true},
        {true, "error", LogLevel::Info, false},       {true, nullptr, LogLevel::Info, false},
    };
    for (const Case& c : cases) {
        const LogChoice choice = chooseLogLevel(c.verbose, c.environment);
        // A null pointer must not be appended to a std::string, so an unset variable gets its own
        // label.
        const std::string what = std::string(c.verbose ? "--verbose " : "") +
                                 (c.environment != nullptr ? c.environment : "(unset)");
        EXPECT_EQ(choice.level, c.level) << what;
        EXPECT_EQ(!choice.problem.empty(), c.problem) << what;
    }
}

}  // namespace
}  // namespace app
