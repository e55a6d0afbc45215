// The modes and the items are rows of tables. A fifth mode is one more row: the scene built
// from a table of five rows shows it on the menu and the leaderboard, plays it with its own
// colours and countdown, and keeps its best score under its own key. The stored numbers and
// keys of both tables stay what saved data holds.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "assets/icons.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "common/items.hpp"
#include "common/modes.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/math.hpp"
#include "flow/boost_item.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/art.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/leaderboard_screen.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;
using game_test::GameFixtureOptions;

// The four modes and a timed one of six colours; its texts borrow Hard's.
constexpr modes::ModeInfo kBlitz{4,
                                 "Blitz",
                                 TextKey::ModeHard,
                                 TextKey::ModeHardHint,
                                 TextKey::ModeHardTab,
                                 6,
                                 GameModeType::GameModeType_TimeAttack,
                                 modes::BadgeSign::Stars,
                                 3,
                                 0x7B3FC4,
                                 "CgkIcolorballs0005"};
constexpr std::array<modes::ModeInfo, 5> kFiveModes = {modes::kModes[0], modes::kModes[1],
                                                       modes::kModes[2], modes::kModes[3], kBlitz};

engine::Rect rectOf(const GameFixture& game, std::string_view path) {
    return game.get(path).rect()->worldRect();
}

// Within `outer`, give or take a rounding error.
bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float kSlack = 0.01f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack &&
           inner.y + inner.h <= outer.y + outer.h + kSlack;
}

TEST(ModeTable, AFifthRowIsAModeOnEveryScreen) {
    const modes::ScopedTable table(kFiveModes);
    // Art made for this table (the process' own has four badges); outlives the fixture.
    game_scene::SceneArt art(game_scene::ArtDetail::Quick);
    GameFixtureOptions options;
    options.artInstance = &art;
    GameFixture game(options);
    game.start();

    // The menu: five cards inside the mode list, none over another, each with its badge.
    const engine::Rect list = rectOf(game, "Canvas/Menu/Frame/Modes");
    std::vector<engine::Rect> cards;
    for (const modes::ModeInfo& mode : kFiveModes) {
        SCOPED_TRACE(mode.key);
        const engine::Rect card = rectOf(game, paths::modeButton(mode.number));
        EXPECT_TRUE(inside(card, list));
        for (const engine::Rect& other : cards) {
            EXPECT_TRUE(engine::intersection(card, other).empty());
        }
        cards.push_back(card);
        const auto* badge =
            game.get(paths::modeButton(mode.number) + "/Badge").getComponent<engine::Image>();
        ASSERT_NE(badge, nullptr);
        EXPECT_NE(badge->picture(), nullptr);
        EXPECT_TRUE(game.shown(paths::bestScoreLabel(mode.number)));
    }
    EXPECT_EQ(game.label(paths::modeButton(4) + "/Name"), texts::get(TextKey::ModeHard));

    // Playing it: stored as 4, named, six colours, and the countdown of a timed mode.
    game.startMode(static_cast<GameMode>(kBlitz.number));
    EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", -1), 4);
    EXPECT_EQ(game.label(paths::kModeLabel), texts::get(TextKey::ModeHard));
    EXPECT_TRUE(game.shown(paths::kTimeLabel));
    EXPECT_EQ(ColoredBallManager::Instance().BallColorCount(), 6);
    int highest = 0;
    for (int x = 0; x < 11; ++x) {
        for (int y = 0; y < 15; ++y) {
            if (const ColoredBall* ball = game.ballAt(x, y)) {
                highest = std::max(highest, ball->colorNumber);
            }
        }
    }
    EXPECT_EQ(highest, 5);

    // Its best score goes under its own key, and the menu shows it on its card.
    const auto group = game.findGroup();
    ASSERT_FALSE(group.empty());
    ASSERT_TRUE(game.tapBall(group[0].first, group[0].second));
    const int n = static_cast<int>(group.size());
    game.press(engine::Key::L);
    game.step(20);
    EXPECT_EQ(GuardedPrefs::GetInt("Blitz", -1), n * n * 4);
    EXPECT_EQ(GuardedPrefs::GetInt("Hard", -1), -1);
    game.tap(paths::kGameOverMenu);
    game.step(30);
    EXPECT_EQ(game.label(paths::bestScoreLabel(4)),
              std::string(texts::get(TextKey::BestScore)) + "\n" + std::to_string(n * n * 4));

    // The leaderboard has its tab, which opens its table.
    LeaderboardScreen* board = LeaderboardScreen::Registered();
    ASSERT_NE(board, nullptr);
    board->Open(0);
    game.step(15);
    game.tap(paths::leaderboardTab(4));
    EXPECT_EQ(board->mode(), 4);
    EXPECT_EQ(game.label(paths::kLeaderboardMode), texts::get(TextKey::ModeHard));
}

// The numbers and keys the stores hold are the modes' identity: they stay as they are, and a
// table's numbers index the per-mode arrays, so they run from 0 without gaps.
TEST(ModeTable, TheStoredNumbersAndKeysStayAsTheyAre) {
    struct Stored {
        std::int32_t number;
        const char* key;
        std::int32_t colours;
        bool timed;
    };
    const std::array<Stored, 4> expected = {
        Stored{0, "Easy", 4, false}, Stored{1, "Normal", 5, false}, Stored{2, "Hard", 6, false},
        Stored{3, "Time", 4, true}};
    ASSERT_EQ(modes::kModes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const modes::ModeInfo& mode = modes::kModes[i];
        EXPECT_EQ(mode.number, expected[i].number);
        EXPECT_STREQ(mode.key, expected[i].key);
        EXPECT_EQ(mode.colours, expected[i].colours);
        EXPECT_EQ(modes::timed(mode), expected[i].timed);
        EXPECT_EQ(modes::find(mode.number), &mode);
    }
    EXPECT_EQ(modes::find(4), nullptr);
    EXPECT_EQ(modes::find(-1), nullptr);
    // Reads with nothing stored: Easy for most, Hard where a best score is recorded.
    EXPECT_EQ(modes::kDefaultMode, 0);
    EXPECT_EQ(modes::kDefaultScoreMode, 2);
}

// The items' stored keys come from their rows and are what stores already hold; each row's
// button shows its icon and name, and a new game and an advertisement refill it by its row.
TEST(ItemTable, TheKeysStayAndEachRowHasItsButton) {
    struct Stored {
        ItemType kind;
        const char* count;
        const char* reward;
        const char* hint;
    };
    const std::array<Stored, 3> expected = {
        Stored{ItemType::Bomb, "BoostItemCount_Bomb", "AdWatchReward_Bomb", "ItemHintShown_Bomb"},
        Stored{ItemType::Horizontal, "BoostItemCount_Horizontal", "AdWatchReward_Horizontal",
               "ItemHintShown_Horizontal"},
        Stored{ItemType::Undo, "BoostItemCount_Undo", "AdWatchReward_Undo", "ItemHintShown_Undo"}};
    ASSERT_EQ(items::kItems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items::kItems[i].kind, expected[i].kind);
        EXPECT_EQ(BoostItem::CountKey(expected[i].kind), expected[i].count);
        EXPECT_EQ(BoostItem::RewardKey(expected[i].kind), expected[i].reward);
        EXPECT_EQ(BoostItem::HintKey(expected[i].kind), expected[i].hint);
    }
    EXPECT_EQ(BoostItem::CountKey(ItemType::None), "BoostItemCount_None");
    EXPECT_EQ(items::find(ItemType::Bomb)->area, items::ItemArea::Diamond);
    EXPECT_EQ(items::find(ItemType::Bomb)->reach, 3);
    EXPECT_EQ(items::find(ItemType::Horizontal)->area, items::ItemArea::Row);
    EXPECT_EQ(items::find(ItemType::Undo)->area, items::ItemArea::TakeBack);
    EXPECT_EQ(static_cast<int>(ItemType::Undo), 3);  // stored numbers never change

    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    for (const items::ItemInfo& item : items::kItems) {
        SCOPED_TRACE(item.key);
        ASSERT_NE(assets::iconNamed(item.icon), assets::Icon::Count);
        const std::string button = paths::itemButton(item.kind);
        EXPECT_EQ(game.label(button + "/Name"), texts::get(item.name));
        const auto* icon = game.get(button + "/Icon").getComponent<engine::Image>();
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->picture(), nullptr);
        EXPECT_EQ(game.label(button + "/Count"), std::to_string(item.perGame));
        EXPECT_EQ(GuardedPrefs::GetInt(BoostItem::CountKey(item.kind), -1), item.perGame);
    }
}

}  // namespace
