#include "ui/save_failure_notice.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "scene/scene_paths.hpp"
#include "tests/persistence/test_support.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/dialog_window_manager.hpp"

// A store that fills up in the middle of a game, on a real database file: the player is told
// once, and the changes reach the file at the first save after there is room again.
namespace {

namespace paths = game_scene::paths;

std::size_t openDialogs() {
    return DialogWindowManager::Instance->active_windows_.size();
}

TEST(SaveFailureNotice, AFullStoreIsToldOnceAndLaterSavesKeepTrying) {
    test::TempDir dir;
    engine::SqlitePrefStore::Options options;
    // Room for the small values, not for a saved game: as a disk that is nearly full.
    options.maxPages = 2;
    engine::SqlitePrefStore store(dir.path(), options);
    ASSERT_TRUE(store.persistent());
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});

    game_test::GameFixture game({.store = &store});
    game.start();

    // The game's music request saves, and that works: nothing to tell.
    game.startMode(GameMode::GameMode_Normal);
    EXPECT_EQ(openDialogs(), 0u);

    // Leaving stores the saved game; the menu's music request then saves, and that fails.
    game.tap(paths::kPauseButton);
    game.step(14);
    game.tap(paths::kPauseLeave);
    game.step(12);
    ASSERT_TRUE(game.shown(paths::kMenu));
    ASSERT_GT(store.pendingCount(), 0u);
    ASSERT_EQ(openDialogs(), 1u);
    const std::string window = DialogWindowManager::Instance->active_windows_[0]->path();
    game.step();
    EXPECT_EQ(game.label(window + "/Notice"), SaveFailureNotice::Notice().notice_);
    EXPECT_TRUE(game.shown(window + "/Ok"));
    EXPECT_FALSE(game.shown(window + "/Yes"));
    game.tap(window + "/Ok");
    EXPECT_EQ(openDialogs(), 0u);

    // The settings switches save at once: still no room, and no second notice.
    game.tap(paths::kSettingsButton);
    game.step(14);
    game.tap(paths::kSoundToggle);
    game.step();
    EXPECT_EQ(openDialogs(), 0u);
    EXPECT_GT(store.pendingCount(), 0u);

    // Continuing deletes the saved game; its save has room again and writes everything pending,
    // the sound switch too.
    game.tap(paths::kSettingsClose);
    game.step(14);
    game.tap(paths::kContinueButton);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(store.pendingCount(), 0u);
    EXPECT_EQ(openDialogs(), 0u);
    engine::SqlitePrefStore onDisk(dir.path());
    EXPECT_FALSE(onDisk.hasKey("SaveData"));
    EXPECT_TRUE(onDisk.hasKey("SoundEnabled"));
    EXPECT_EQ(onDisk.getInt("SoundEnabled"), 0);
}

}  // namespace
