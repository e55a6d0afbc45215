/*
 * Checks how a game is saved, reset, loaded and offered again, using a hand-built board. SaveScene
 * supplies the components a save reads; SaveController turns them into a SaveInfo and into encoded
 * text under one key, which the tests decode and compare with expectedGrid. Saving tests start the
 * scene, fill the board, set mode and score and then save. Start-up tests have to put the stored
 * text in place before the scene starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "engine/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "engine/text_label.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/codec.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_controller.hpp"
#include "persistence/save_data.hpp"
#include "services/advertising_package.hpp"
#include "tests/flow/flow_scene.hpp"
#include "tests/persistence/test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using flow_test::FlowScene;
using ::testing::ElementsAre;

// Column heights of a board with 7 empty cells (the top of the last two columns), colours of
// Normal mode (0 to 4).
constexpr int kHeights[kBoardColumns] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 11, 12};
// Stays within 0 to 4 and is not symmetric: (1, 0) gives 3 but (0, 1) gives 7 % 5 = 2, so a grid
// saved with rows and columns swapped would not match.
std::int32_t colourAt(int x, int y) {
    return (x * 3 + y * 7) % 5;
}

// Cells above a column's height keep no value. Column 9 is filled to 11 and column 10 to 12, which
// leaves 4 + 3 = 7 empty cells.
BallInfoGrid expectedGrid() {
    BallInfoGrid grid{};
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < kHeights[x]; ++y) {
            grid[x][y] = BallInfo{colourAt(x, y)};
        }
    }
    return grid;
}

int emptyCells(const BallInfoGrid& grid) {
    int empty = 0;
    for (const auto& column : grid) {
        for (const auto& cell : column) {
            empty += cell.has_value() ? 0 : 1;
        }
    }
    return empty;
}

// The parts of the game the saved game reads: the flow controller (mode type and start-up), the
// score keeper and the board controller with a grid of balls.
struct SaveScene {
    FlowScene scene;
    GameModeManager* flow = nullptr;
    ScoreManager* score = nullptr;
    ColoredBallManager* board = nullptr;
    engine::GameObject* continuePanel = nullptr;
    std::vector<ColoredBall*> balls;

    SaveScene() : SaveScene(std::make_unique<test_support::CountingPrefStore>()) {}
    explicit SaveScene(std::unique_ptr<engine::PrefStore> store) : scene(std::move(store)) {
        flow = &scene.add<GameModeManager>("GameModeManager");
        continuePanel = &scene.root().createChild("Continue");
        // Hidden from the outset, so a test that finds it active after start-up knows the
        // controller switched it on.
        continuePanel->setActive(false);
        flow->continueGamePanel = continuePanel;
        engine::GameObject& scoreObject = scene.root().createChild("Score");
        scoreObject.addComponent<engine::TextLabel>();
        score = &scoreObject.addComponent<ScoreManager>();
        board = &scene.add<ColoredBallManager>("Board");
    }

    // Fills the board's grid with balls as `expectedGrid` describes.
    void fillBoard() {
        // The grid is built on the heap and handed over to the board at the end. The balls vector
        // keeps plain pointers in filling order, so index 0 is column 0, row 0 and index 15 is
        // column 1, row 0.
        auto grid = std::make_unique<BallGrid>();
        engine::GameObject& parent = scene.root().createChild("Balls");
        for (int x = 0; x < kBoardColumns; ++x) {
            for (int y = 0; y < kHeights[x]; ++y) {
                ColoredBall& ball = parent.createChild("Ball").addComponent<ColoredBall>();
                ball.colorNumber = colourAt(x, y);
                (*grid)[x][y] = &ball;
                balls.push_back(&ball);
            }
        }
        board->CurrentBalls(std::move(grid));
    }

    // Loads and runs one frame, which is where the controller looks for a stored game; anything it
    // should find must be in the store before this call.
    void start() {
        scene.load();
        scene.step();
    }
};

std::string storedSaveText(engine::PrefStore& store) {
    return store.getString("SaveData");
}

TEST(SaveController, SavesModeScoreAndEveryCellWithItsCheckEntries) {
    SaveScene s;
    s.start();
    s.fillBoard();
    // The saved level is taken from this preference, so the decoded save is expected to hold 1,
    // the Normal mode.
    GuardedPrefs::SetInt("current_level_mode", 1);
    s.score->SetValue(350);

    test_support::LogCapture log;
    SaveController& saved = SaveController::getInstance();
    saved.SaveGame();
    // With no earlier save to delete, "SaveGame" is the only warning; a "reset" line would appear
    // here otherwise.
    EXPECT_THAT(log.texts(engine::LogLevel::Warning), ElementsAre("SaveGame"));
    EXPECT_TRUE(saved.HaveContinueGame());
    ASSERT_NE(saved.SaveInfoClass(), nullptr);

    const std::string text = storedSaveText(s.scene.store());
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(s.scene.store().hasKey("SaveData_encryption_check"));
    EXPECT_TRUE(s.scene.store().hasKey("SaveData_used_key"));
    // The guarded read compares the value with its check entries, so getting the raw text back
    // shows that the three entries belong together.
    EXPECT_EQ(GuardedPrefs::GetString("SaveData"), text);
    // One line of standard Base64.
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);

    const std::optional<SaveInfo> decoded = persistence::decodeSaveData(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->current_level_, 1);
    EXPECT_EQ(decoded->scores_, 350);
    EXPECT_EQ(decoded->current_balls_, expectedGrid());
    EXPECT_EQ(emptyCells(decoded->current_balls_), 7);
    // The copy held in memory and the one decoded from the store have to be equal, not just
    // similar in level and score.
    EXPECT_EQ(*decoded, *saved.SaveInfoClass());
}

TEST(SaveController, ASecondSaveDeletesTheFirstBeforeWriting) {
    SaveScene s;
    s.start();
    s.fillBoard();
    GuardedPrefs::SetInt("current_level_mode", 1);
    s.score->SetValue(10);
    SaveController& saved = SaveController::getInstance();
    // Done before the log capture and the save count begin, so that only the second save is
    // measured.
    saved.SaveGame();

    test_support::LogCapture log;
    s.score->SetValue(20);
    const int saves = s.scene.saves();
    saved.SaveGame();
    EXPECT_THAT(log.texts(engine::LogLevel::Warning), ElementsAre("reset", "SaveGame"));
    EXPECT_EQ(s.scene.saves(), saves + 1);  // the reset saves; the save itself does not
    const std::optional<SaveInfo> stored =
        persistence::decodeSaveData(storedSaveText(s.scene.store()));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->scores_, 20);
    // Both the store and the controller must have moved from 10 to 20.
    EXPECT_EQ(saved.SaveInfoClass()->scores_, 20);
}

TEST(SaveController, ResetDeletesTheValueAndBothCheckEntriesAndSaves) {
    SaveScene s;
    s.start();
    s.fillBoard();
    SaveController& saved = SaveController::getInstance();
    saved.SaveGame();
    // Counted after SaveGame, so the one extra save at the end belongs to the reset alone.
    const int saves = s.scene.saves();

    saved.reset();
    EXPECT_FALSE(saved.HaveContinueGame());
    EXPECT_EQ(saved.SaveInfoClass(), nullptr);
    for (const char* key : {"SaveData", "SaveData_encryption_check", "SaveData_used_key"}) {
        EXPECT_FALSE(s.scene.store().hasKey(key)) << key;
    }
    EXPECT_EQ(s.scene.saves(), saves + 1);
}

// Destroys a ball without telling the board, whose grid still has an entry for that cell, and
// expects the conversion to record the cell as empty.
TEST(SaveController, CellsWithoutALiveBallStayEmpty) {
    SaveScene s;
    s.start();
    s.fillBoard();
    s.balls[0]->gameObject()->destroy();  // column 0, row 0
    // The destruction takes effect during this step, so the conversion below meets a ball that is
    // really gone.
    s.scene.step();

    const BallInfoGrid infos = SaveController::generateBallInfo(*s.board->CurrentBalls());
    BallInfoGrid expected = expectedGrid();
    expected[0][0].reset();
    EXPECT_EQ(infos, expected);
}

TEST(SaveController, LoadReadsTheRawValueAndTreatsWhatDoesNotDecodeAsNone) {
    SaveInfo info;
    info.current_level_ = 2;
    info.scores_ = 4321;
    info.current_balls_ = expectedGrid();
    const std::string good = persistence::encodeSaveData(info);
    // Level 3 is the Time mode. The text is well formed, so it is the content that has to be
    // turned down, as with the negative score below.
    SaveInfo time = info;
    time.current_level_ = 3;
    SaveInfo negative = info;
    negative.scores_ = INT32_MIN;

    struct Case {
        const char* what;
        std::string stored;  // empty: no key at all
        bool loads;
    };
    // Only the one proper save loads. The rest fail at different stages: no entry, text that is
    // not Base64, Base64 of unrelated bytes, and a correct encoding of values that are not
    // accepted.
    const Case cases[] = {
        {"no key", "", false},
        {"a saved game", good, true},
        {"not Base64", "not base64 at all!", false},
        {"Base64 of something else", persistence::base64Encode(std::vector<std::uint8_t>(64, 7)),
         false},
        {"a Time game", persistence::encodeSaveData(time), false},
        {"a negative score", persistence::encodeSaveData(negative), false},
    };
    for (const Case& c : cases) {
        // A new scene for each case resets the process-wide controller and the store, so a game
        // loaded in one case cannot make the next one pass.
        FlowScene scene;
        // Swallows the log for the length of the case, because the unreadable inputs are intended
        // here.
        engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
        if (!c.stored.empty()) {
            // Written without check entries: the reader does not test them.
            scene.store().setString("SaveData", c.stored);
        }
        SaveController& saved = SaveController::getInstance();
        saved.loadGame();
        EXPECT_EQ(saved.HaveContinueGame(), c.loads) << c.what;
        EXPECT_EQ(saved.SaveInfoClass() != nullptr, c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(*saved.SaveInfoClass(), info);
        }
    }
}

TEST(GameModeManager, StartUpOffersAStoredGameAndLeavesTheConsentRevoked) {
    SaveInfo info;
    info.current_level_ = 1;
    info.scores_ = 350;
    info.current_balls_ = expectedGrid();

    {
        SaveScene s;
        GuardedPrefs::SetString("SaveData", persistence::encodeSaveData(info));
        // Both mode entries differ from the saved game's level of 1, so finding 1 in each after
        // start-up proves that they were taken from the save.
        GuardedPrefs::SetInt("current_level_mode", 3);
        GuardedPrefs::SetInt("previous_level_mode", 0);
        s.start();
        EXPECT_TRUE(s.continuePanel->activeSelf());
        EXPECT_TRUE(s.flow->isContinuePanelVisible());
        EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", -1), 1);
        EXPECT_EQ(GuardedPrefs::GetInt("previous_level_mode", -1), 1);
        EXPECT_EQ(*SaveController::getInstance().SaveInfoClass(), info);
        EXPECT_FALSE(AdvertisingPackage::ConsentGranted());
        // Two changes of consent are counted during start-up, and the state checked just above is
        // the one that remains after them.
        EXPECT_EQ(AdvertisingPackage::StateForTests().consentChanges, 2);
    }
    {
        SaveScene s;
        // With no stored game the mode entry has to keep its 3, in contrast to the first half,
        // where the save replaced it.
        GuardedPrefs::SetInt("current_level_mode", 3);
        s.start();
        EXPECT_FALSE(s.continuePanel->activeSelf());
        EXPECT_FALSE(SaveController::getInstance().HaveContinueGame());
        EXPECT_EQ(GuardedPrefs::GetInt("current_level_mode", -1), 3);
        EXPECT_FALSE(AdvertisingPackage::ConsentGranted());
    }
}

TEST(SaveController, ASavedGameSurvivesARestartOnTheRealStore) {
    test::TempDir dir;
    {
        // The scene owns this store, so the end of the block closes it before the second scene
        // opens the same directory.
        SaveScene s(std::make_unique<engine::SqlitePrefStore>(dir.path()));
        s.start();
        s.fillBoard();
        GuardedPrefs::SetInt("current_level_mode", 1);
        s.score->SetValue(350);
        SaveController::getInstance().SaveGame();
        // The store reaches the disk when the application quits.
        ASSERT_TRUE(engine::prefs().save());
    }
    SaveScene s(std::make_unique<engine::SqlitePrefStore>(dir.path()));
    s.start();
    EXPECT_TRUE(s.continuePanel->activeSelf());
    // The pointer is null when no game was loaded, so it is asserted before the fields are read.
    const SaveInfo* info = SaveController::getInstance().SaveInfoClass();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->current_level_, 1);
    EXPECT_EQ(info->scores_, 350);
    EXPECT_EQ(info->current_balls_, expectedGrid());
}

}  // namespace
