// The language chosen in the settings: every label of the scene changes at once, the texts the
// game makes later come in it too, and the next start of the program keeps it.
#include <gtest/gtest.h>

#include <string>

#include "common/game_enums.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;
using texts::Language;

// What a few labels of every kind show: built from a key, on a button with an icon, made by a
// component each time it is shown, and made by a component as the game runs.
struct Shown {
    std::string title;
    std::string quitCaption;
    float quitIconX;
    std::string best;
    std::string languageButton;
};

Shown shown(const GameFixture& game) {
    const std::string quit(paths::kQuitButton);
    return {game.label("Canvas/Menu/Frame/Title"), game.label(quit + "/Label"),
            game.get(quit + "/Icon").rect()->anchoredPosition().x,
            game.label(paths::bestScoreLabel(0)), game.label(paths::kLanguageButton)};
}

TEST(Language, TheSettingsSwitchRelabelsTheSceneAndTheNextStartKeepsIt) {
    engine::MemoryPrefStore store;
    {
        GameFixture game({.store = &store});
        game.start();
        const Shown korean = shown(game);
        EXPECT_EQ(korean.title, "컬러볼");
        EXPECT_EQ(korean.languageButton, "한국어");

        game.tap(paths::kSettingsButton);
        game.step(14);
        game.tap(paths::kLanguageButton);
        EXPECT_EQ(texts::current(), Language::English);
        EXPECT_EQ(GuardedPrefs::GetInt("Language", -1), 1);
        const Shown english = shown(game);
        EXPECT_EQ(english.title, "Colorballs");
        EXPECT_EQ(english.quitCaption, "Quit");
        EXPECT_EQ(english.best, "Best score\n");
        EXPECT_EQ(english.languageButton, "English");
        // The icon before a caption moves with the caption's length.
        EXPECT_NE(english.quitIconX, korean.quitIconX);
        // The settings' own status line, made as the settings run.
        EXPECT_EQ(game.label(paths::kOnlineStatus),
                  texts::get(TextKey::OnlineNoServer, Language::English));

        // Texts made later are English too.
        game.tap(paths::kSettingsClose);
        game.step(14);
        game.startMode(GameMode::GameMode_Hard);
        EXPECT_EQ(game.label(paths::kModeLabel), "Hard");

        // Back to Korean: everything as it was.
        game.tap(paths::kPauseButton);
        game.step(14);
        game.tap(paths::kPauseLeave);
        game.step(30);
        game.tap(paths::kSettingsButton);
        game.step(14);
        game.tap(paths::kLanguageButton);
        const Shown again = shown(game);
        EXPECT_EQ(again.title, korean.title);
        EXPECT_EQ(again.quitCaption, korean.quitCaption);
        EXPECT_FLOAT_EQ(again.quitIconX, korean.quitIconX);
        EXPECT_EQ(again.languageButton, korean.languageButton);
        game.tap(paths::kLanguageButton);
        game.quit();
    }
    // A new process starts in the language chosen, whatever it started in.
    texts::setCurrent(Language::Korean);
    GameFixture game({.store = &store});
    game.start();
    EXPECT_EQ(texts::current(), Language::English);
    EXPECT_EQ(shown(game).title, "Colorballs");
}

TEST(Language, AStoredValueThatIsNoLanguageLeavesTheSystemsLanguage) {
    engine::MemoryPrefStore store;
    {
        GameFixture game({.store = &store});
        game.start();
        GuardedPrefs::SetInt("Language", 7);
        game.quit();
    }
    GameFixture game({.store = &store});
    game.start();
    EXPECT_EQ(GuardedPrefs::GetInt("Language", -1), 7);
    EXPECT_EQ(texts::current(), Language::Korean);
    EXPECT_EQ(shown(game).title, "컬러볼");
}

}  // namespace
