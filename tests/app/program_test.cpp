/*
 * Runs the whole program for a few frames with a small watching component in its scene, then
 * checks how the run ended and what reached the disk. The watcher reports through static counters,
 * which the fixture resets before each test, and through preferences, which are read back from the
 * data directory after the run. The remaining tests cover choosing and opening that directory
 * without running the program.
 */
#include "app/program.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/preferences.hpp"
#include "engine/application.hpp"
#include "engine/component.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "engine/scene.hpp"
#include "engine/time.hpp"

namespace app {
namespace {

// Notes what the quit path tells it, and can quit the application itself.
struct QuitWatcher : engine::Component {
    // Static, so a test can read the counts after runProgram returns without holding on to the
    // component.
    static inline int quitNotices = 0;
    static inline std::int64_t lastFrame = -1;
    // Frames count from 0, so -1 never matches and the component never quits by itself.
    std::int64_t quitInFrame = -1;

  protected:
    void update() override {
        // Recorded before the check below, so the frame that asks to quit is counted as well.
        lastFrame = engine::Time::frameCount();
        if (lastFrame == quitInFrame) {
            engine::Application::quit();
        }
    }
    void onApplicationQuit() override {
        ++quitNotices;
        // What a component stores when told of the quit must reach the disk.
        engine::prefs().setInt("quit_notices", quitNotices);
        engine::prefs().setString("last_frame", std::to_string(lastFrame));
    }
};

class ProgramTest : public ::testing::Test {
  protected:
    // The statics outlive each test when several run in one process, so they start afresh here.
    void SetUp() override {
        QuitWatcher::quitNotices = 0;
        QuitWatcher::lastFrame = -1;
        // Tests run in parallel: one folder each.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Two levels below the test's own folder, neither existing yet, so the run has to create
        // the parents too. Cleaning up therefore removes the parent's parent.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("cb_program_" + name + "_" + std::to_string(getpid())) / "nested" / "data";
        std::filesystem::remove_all(dataDir_.parent_path().parent_path());
    }
    void TearDown() override { std::filesystem::remove_all(dataDir_.parent_path().parent_path()); }

    // Returns the program's exit code. The run ends after the given number of frames or in
    // quitInFrame, whichever comes first.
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
    // Three frames are numbered 0, 1 and 2.
    EXPECT_EQ(QuitWatcher::lastFrame, 2);
    EXPECT_EQ(QuitWatcher::quitNotices, 1);
    EXPECT_TRUE(std::filesystem::is_directory(dataDir_)) << "the data directory is made";
    // Masked to the permission bits, the mode must be exactly 0700: full access for the owner and
    // none for others.
    EXPECT_EQ(std::filesystem::status(dataDir_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // Saved after the components were told: a fresh store on the same folder reads it back.
    engine::installPrefs(nullptr);
    const engine::SqlitePrefStore reread(dataDir_);
    EXPECT_EQ(reread.getInt("quit_notices"), 1);
    EXPECT_EQ(reread.getString("last_frame"), "2");
}

TEST_F(ProgramTest, ApplicationQuitEndsTheRunAfterThatFrame) {
    EXPECT_EQ(run(100, 1), kExitOk);
    // The limit of 100 frames is far off, so stopping at frame 1 can only come from the quit
    // request.
    EXPECT_EQ(QuitWatcher::lastFrame, 1);
    EXPECT_EQ(QuitWatcher::quitNotices, 1);
}

TEST(Preferences, DataDirectoryComesFromTheOptionOrTheXdgDefault) {
    EXPECT_EQ(resolveDataDir(std::string("/tmp/x")), std::filesystem::path("/tmp/x"));
    const auto fallback = resolveDataDir(std::nullopt);
    ASSERT_TRUE(fallback.has_value());
    // Only the last part is compared, because the folders above it depend on the machine's
    // environment.
    EXPECT_EQ(fallback->filename(), "colorballs");
}

TEST(Preferences, AnUnusableDataDirectoryIsReportedNotFatal) {
    // A regular file takes the place of the parent directory, so "data" cannot be created beneath
    // it.
    const auto file =
        std::filesystem::temp_directory_path() / ("cb_prefs_not_a_dir_" + std::to_string(getpid()));
    { std::ofstream(file) << "x"; }
    EXPECT_FALSE(openPreferences(file / "data"));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace app
