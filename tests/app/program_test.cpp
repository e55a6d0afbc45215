#include "app/program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/preferences.hpp"
#include "engine/application.hpp"
#include "engine/component.hpp"
#include "engine/scene.hpp"
#include "engine/time.hpp"

namespace app {
namespace {

// Notes what the quit path tells it, and can quit the application itself.
struct QuitWatcher : engine::Component {
    static inline int quitNotices = 0;
    static inline std::int64_t lastFrame = -1;
    std::int64_t quitInFrame = -1;

  protected:
    void update() override {
        lastFrame = engine::Time::frameCount();
        if (lastFrame == quitInFrame) {
            engine::Application::quit();
        }
    }
    void onApplicationQuit() override { ++quitNotices; }
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QuitWatcher::quitNotices = 0;
        QuitWatcher::lastFrame = -1;
        // Tests run in parallel: one folder each.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dataDir_ =
            std::filesystem::temp_directory_path() / ("cb_program_" + name) / "nested" / "data";
        std::filesystem::remove_all(dataDir_.parent_path().parent_path());
    }
    void TearDown() override { std::filesystem::remove_all(dataDir_.parent_path().parent_path()); }

    int run(int frames, std::int64_t quitInFrame) {
        Options options;
        options.frames = frames;
        options.dataDir = dataDir_.string();
        ProgramParts parts;
        parts.buildScene = [quitInFrame](engine::Scene& scene) {
            scene.createRoot("Watcher").addComponent<QuitWatcher>().quitInFrame = quitInFrame;
        };
        return runProgram(options, parts);
    }

    std::filesystem::path dataDir_;
};

TEST_F(ProgramTest, TheLastFrameEndsThroughTheQuitPathOnce) {
    EXPECT_EQ(run(3, -1), kExitOk);
    EXPECT_EQ(QuitWatcher::lastFrame, 2);
    EXPECT_EQ(QuitWatcher::quitNotices, 1);
    EXPECT_TRUE(std::filesystem::is_directory(dataDir_)) << "the data directory is made";
    EXPECT_EQ(std::filesystem::status(dataDir_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(ProgramTest, ApplicationQuitEndsTheRunAfterThatFrame) {
    EXPECT_EQ(run(100, 1), kExitOk);
    EXPECT_EQ(QuitWatcher::lastFrame, 1);
    EXPECT_EQ(QuitWatcher::quitNotices, 1);
}

TEST(Preferences, DataDirectoryComesFromTheOptionOrXdg) {
    EXPECT_EQ(resolveDataDir(std::string("/tmp/x")), std::filesystem::path("/tmp/x"));
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldXdg != nullptr ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(resolveDataDir(std::nullopt), std::filesystem::path("/srv/data/colorballs"));
    setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(resolveDataDir(std::nullopt),
              std::filesystem::path("/home/someone/.local/share/colorballs"));
    if (oldXdg != nullptr) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    if (oldHome != nullptr) {
        setenv("HOME", savedHome.c_str(), 1);
    }
}

TEST(Preferences, AnUnusableDataDirectoryIsReportedNotFatal) {
    const auto file = std::filesystem::temp_directory_path() / "cb_prefs_not_a_dir";
    { std::ofstream(file) << "x"; }
    EXPECT_FALSE(openPreferences(file / "data"));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace app
