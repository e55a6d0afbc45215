// Games played on the real scene are recorded as they are played, and the verifier, which knows
// only the board's rules, replays each record to the score and board the game ended with. A
// record with one event changed no longer verifies. One game is one ranking row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/board_cursor.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "engine/input.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "flow/game_recorder.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/codec.hpp"
#include "persistence/guarded_prefs.hpp"
#include "records/record.hpp"
#include "records/verifier.hpp"
#include "scene/record_replay.hpp"
#include "scene/scene_paths.hpp"
#include "services/score_store.hpp"
#include "tests/records/picked_seeds_record.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/board_preview.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;
using game_test::GameFixtureOptions;

constexpr int kSecond = 30;
constexpr int kAdReadyFrames = 3 * kSecond;
constexpr int kRewardFrames = 5 * kSecond;

EnumScreen head() {
    return ScreenStackController::getInstance().getScreenHead();
}

// Taps the first group the board has, `count` times (fewer when the game ends).
void playGroups(GameFixture& game, int count) {
    for (int i = 0; i < count && head() == EnumScreen::GAME; ++i) {
        const auto group = game.findGroup();
        if (group.empty()) {
            break;
        }
        game.tapBall(group[0].first, group[0].second);
        game.waitUntilBoardIdle();
    }
}

// Arms the item of `button` and taps the ball at (column, row) with it.
void useItem(GameFixture& game, std::string_view button, int column, int row) {
    game.tap(button);
    game.step();
    game.tapBall(column, row);
    game.waitUntilBoardIdle();
    game.step(25);  // the board's shake settles
}

void pressL(GameFixture& game) {
    game.press(engine::Key::L);
    game.step(20);
}

// Watches the rewarded card that the dialog's "광고보기" starts, to its end.
void watchOffer(GameFixture& game) {
    game.step();
    game.tap(std::string(paths::kFirstDialog) + "/Yes");
    game.step(kRewardFrames + 5);
}

void pauseFor(GameFixture& game, int frames) {
    game.tap(paths::kPauseButton);
    game.step(frames);
    game.tap(paths::kPauseResume);
    game.step(15);
}

// Plays `original` back in a fresh scene of `options` and checks that it makes itself again,
// byte for byte; `then` runs in that scene after the replay.
void expectReplayMakesItself(const records::Record& original, GameFixtureOptions options,
                             const std::function<void()>& then = {}) {
    GameFixture replay(options);
    const RecordReplay& player =
        replay.scene().createRoot("Replay").addComponent<RecordReplay>(original);
    replay.start();
    ASSERT_TRUE(
        replay.stepUntil([&] { return player.done() && GameRecorder::Instance().finished(); },
                         static_cast<int>(original.events.back().frame) + 200));
    EXPECT_EQ(GameRecorder::Instance().record(), original);
    if (then) {
        then();
    }
}

using K = records::EventKind;

struct ScriptedGame {
    const char* name;
    GameMode mode;
    std::function<void(GameFixture&)> play;
    // Kinds of event the record must hold, so the case plays what it says.
    std::vector<K> holds;
};

const std::vector<ScriptedGame>& scriptedGames() {
    static const std::vector<ScriptedGame> games = {
        {"EasyPlayedOutOrEndedByL",
         GameMode::GameMode_Easy,
         [](GameFixture& game) {
             playGroups(game, 40);
             if (head() == EnumScreen::GAME) {
                 pressL(game);
             }
         },
         {K::group}},
        {"NormalWithBothItemsAndAPause",
         GameMode::GameMode_Normal,
         [](GameFixture& game) {
             playGroups(game, 3);
             useItem(game, paths::itemButton(ItemType::Bomb), 5, 7);
             pauseFor(game, 40);
             useItem(game, paths::itemButton(ItemType::Horizontal), 3, 2);
             useItem(game, paths::itemButton(ItemType::Bomb), 0, 0);
             playGroups(game, 5);
             pressL(game);
         },
         {K::bomb, K::row, K::keyL}},
        {"HardBombsRunOutAndAnAdvertisementRefillsThem",
         GameMode::GameMode_Hard,
         [](GameFixture& game) {
             game.step(kAdReadyFrames);
             for (int i = 0; i < 3; ++i) {
                 useItem(game, paths::itemButton(ItemType::Bomb), 1 + 4 * i,
                         0);  // row 0 always has balls
             }
             game.tap(paths::itemButton(ItemType::Bomb));  // none left: the offer
             watchOffer(game);
             useItem(game, paths::itemButton(ItemType::Bomb), 2, 0);
             playGroups(game, 4);
             pressL(game);
         },
         {K::bomb, K::reward, K::keyL}},
        {"TimeRunsOutAfterAPauseAndARefill",
         GameMode::GameMode_Time,
         [](GameFixture& game) {
             playGroups(game, 4);
             pauseFor(game, 50);
             useItem(game, paths::itemButton(ItemType::Bomb), 5,
                     7);  // 25 balls refill the countdown
             playGroups(game, 3);
             game.stepUntil([] { return head() == EnumScreen::GAME_OVER; }, 120 * kSecond);
         },
         {K::tick, K::hold, K::release, K::bomb}},
        {"TimeBombRefilledByAnAdvertisementWhileTheCountdownStands",
         GameMode::GameMode_Time,
         [](GameFixture& game) {
             game.step(kAdReadyFrames);
             for (int i = 0; i < 3; ++i) {
                 useItem(game, paths::itemButton(ItemType::Bomb), 1 + 4 * i, 0);
             }
             game.tap(paths::itemButton(ItemType::Bomb));
             watchOffer(game);
             useItem(game, paths::itemButton(ItemType::Bomb), 6, 0);
             game.step(2 * kSecond + 7);
             pressL(game);
         },
         {K::tick, K::reward, K::bomb, K::keyL}},
        {"NormalWithRemovalsTakenBack",
         GameMode::GameMode_Normal,
         [](GameFixture& game) {
             playGroups(game, 3);
             useItem(game, paths::itemButton(ItemType::Bomb), 5, 0);
             game.tap(paths::itemButton(ItemType::Undo));  // the bomb comes back
             game.step(15);
             playGroups(game, 4);
             game.tap(paths::itemButton(ItemType::Undo));
             game.step(15);
             playGroups(game, 2);
             pressL(game);
         },
         {K::bomb, K::undo, K::keyL}},
        {"TimeRemovalTakenBackGivesItsSecondsBack",
         GameMode::GameMode_Time,
         [](GameFixture& game) {
             useItem(game, paths::itemButton(ItemType::Bomb), 5, 3);
             game.tap(paths::itemButton(ItemType::Undo));
             game.step(15);
             playGroups(game, 3);
             game.stepUntil([] { return head() == EnumScreen::GAME_OVER; }, 120 * kSecond);
         },
         {K::bomb, K::undo, K::tick}},
        {"EasyContinuedAfterAnAdvertisementThenGivenUp",
         GameMode::GameMode_Easy,
         [](GameFixture& game) {
             game.step(kAdReadyFrames);
             playGroups(game, 5);
             pressL(game);
             game.tap(paths::kGameOverContinue);
             game.step(kRewardFrames + 20);
             playGroups(game, 5);
             game.tap(paths::kPauseButton);
             game.step(15);
             game.tap(paths::kPauseGiveUp);
             game.step(20);
         },
         {K::keyL, K::continued, K::giveUp}},
        {"TimeContinuedAfterAnAdvertisementRunsOutAgain",
         GameMode::GameMode_Time,
         [](GameFixture& game) {
             game.step(kAdReadyFrames);
             playGroups(game, 2);
             pressL(game);
             game.tap(paths::kGameOverContinue);
             game.step(kRewardFrames + 20);
             playGroups(game, 2);
             game.stepUntil([] { return head() == EnumScreen::GAME_OVER; }, 120 * kSecond);
         },
         {K::keyL, K::continued, K::tick}},
    };
    return games;
}

class RecordedGames : public ::testing::TestWithParam<ScriptedGame> {};

TEST_P(RecordedGames, ReplayToTheScoreTheGameEndedWithAndAChangedEventFails) {
    GameFixture game({.houseAds = true});
    game.start();
    game.startMode(GetParam().mode);
    GetParam().play(game);
    ASSERT_EQ(head(), EnumScreen::GAME_OVER);

    const GameRecorder& recorder = GameRecorder::Instance();
    ASSERT_TRUE(recorder.finished());
    const std::int32_t score = ScoreManager::Instance().Score();
    EXPECT_GT(score, 0);
    for (const K kind : GetParam().holds) {
        EXPECT_TRUE(std::any_of(recorder.record().events.begin(), recorder.record().events.end(),
                                [&](const records::Event& e) { return e.kind == kind; }))
            << "no event of kind " << static_cast<int>(kind);
    }
    if (std::string_view(GetParam().name).find("WhileTheCountdownStands") !=
        std::string_view::npos) {
        // The card held the game within a second of the countdown.
        EXPECT_TRUE(std::any_of(recorder.record().events.begin(), recorder.record().events.end(),
                                [](const records::Event& e) { return e.heldFrames > 0; }));
    }
    const std::vector<std::uint8_t> bytes = records::encode(recorder.record());
    const records::Verification v = records::verify(bytes);
    EXPECT_EQ(v.verdict, records::Verdict::ok) << v.message;
    EXPECT_EQ(v.score, score);
    EXPECT_EQ(v.mode, static_cast<std::int32_t>(GetParam().mode));
    EXPECT_EQ(v.gameId, recorder.gameId());
    // Its continues drew their boards from the seeds that follow from the first, as a score
    // service insists.
    const records::Verification ranked = records::verify(bytes, records::LaterSeeds::derived);
    EXPECT_EQ(ranked.verdict, records::Verdict::ok) << ranked.message;
    EXPECT_EQ(ranked.score, score);

    // Played back in a fresh scene, the record makes itself again, byte for byte.
    const records::Record original = recorder.record();
    expectReplayMakesItself(original, {.houseAds = true});

    // The last move played another kind of move on its cell: the replay goes another way. (The
    // last one: an earlier move may have been taken back, which no change to it would show.)
    const records::Record& recorded = original;
    records::Record changed = recorded;
    for (auto e = changed.events.rbegin(); e != changed.events.rend(); ++e) {
        if (e->kind == records::EventKind::group || e->kind == records::EventKind::bomb ||
            e->kind == records::EventKind::row) {
            e->kind = e->kind == records::EventKind::row ? records::EventKind::group
                                                         : records::EventKind::row;
            break;
        }
    }
    EXPECT_NE(records::verify(records::encode(changed)).verdict, records::Verdict::ok);
}

INSTANTIATE_TEST_SUITE_P(Scripted, RecordedGames, ::testing::ValuesIn(scriptedGames()),
                         [](const ::testing::TestParamInfo<ScriptedGame>& info) {
                             return std::string(info.param.name);
                         });

// A game left to the menu and continued after the program started again is one record: the
// saved game carries it, and the verifier checks the board it reaches at the save.
TEST(RecordedGames, ASavedGameContinuedInALaterRunIsOneRecord) {
    engine::MemoryPrefStore store;
    {
        GameFixture first({.store = &store});
        first.start();
        first.startMode(GameMode::GameMode_Normal);
        playGroups(first, 6);
        useItem(first, paths::itemButton(ItemType::Horizontal), 4, 1);
        first.tap(paths::kPauseButton);
        first.step(15);
        first.tap(paths::kPauseLeave);
        first.step(30);
        first.quit();
    }
    GameFixture second({.seed = 99, .store = &store});
    second.start();
    ASSERT_TRUE(second.shown(paths::kContinueButton));
    second.tap(paths::kContinueButton);
    second.step(30);
    second.waitUntilBoardIdle();
    playGroups(second, 6);
    pressL(second);
    ASSERT_EQ(head(), EnumScreen::GAME_OVER);

    const records::Record& record = GameRecorder::Instance().record();
    ASSERT_TRUE(GameRecorder::Instance().finished());
    EXPECT_EQ(record.events.front().kind, records::EventKind::start);
    const auto leave = std::find_if(record.events.begin(), record.events.end(), [](const auto& e) {
        return e.kind == records::EventKind::leave;
    });
    ASSERT_NE(leave, record.events.end());
    ASSERT_NE(leave + 1, record.events.end());
    EXPECT_EQ((leave + 1)->kind, records::EventKind::resume);
    const records::Verification v = records::verify(records::encode(record));
    EXPECT_EQ(v.verdict, records::Verdict::ok) << v.message;
    EXPECT_EQ(v.score, ScoreManager::Instance().Score());
    // The later run's own seed (99) did not pick the resumed game's new columns: they follow
    // from the game's first seed.
    EXPECT_EQ((leave + 1)->seed, records::laterSeed(record.events.front().seed, 1));
    const records::Verification ranked =
        records::verify(records::encode(record), records::LaterSeeds::derived);
    EXPECT_EQ(ranked.verdict, records::Verdict::ok) << ranked.message;

    // Played back in one run, the leave and the resume included, it makes itself again.
    const records::Record original = record;
    expectReplayMakesItself(original, {});

    // A saved board other than the one the moves make is refused.
    records::Record edited = original;
    for (records::Event& e : edited.events) {
        if (e.kind == records::EventKind::leave) {
            e.digest ^= 1;
        }
    }
    EXPECT_EQ(records::verify(records::encode(edited)).verdict, records::Verdict::mismatch);
}

// A record kept by a build from before later boards followed from the first seed plays back as
// it was played: its continue and its resume draw from the seeds it names.
TEST(RecordedGames, ARecordWithPickedLaterSeedsPlaysBackAsItWasPlayed) {
    const records::Decoded decoded = records::decode(record_fixtures::kPickedLaterSeeds);
    ASSERT_TRUE(decoded.record) << decoded.error;
    expectReplayMakesItself(*decoded.record, {.houseAds = true},
                            [] { EXPECT_EQ(ScoreManager::Instance().Score(), 1444); });
}

// The balls of the grid, by identity.
std::set<const ColoredBall*> ballsOnBoard() {
    std::set<const ColoredBall*> balls;
    const BallGrid* grid = ColoredBallManager::Instance().CurrentBalls();
    for (const auto& column : *grid) {
        for (const auto& cell : column) {
            if (const ColoredBall* ball = cell.get()) {
                balls.insert(ball);
            }
        }
    }
    return balls;
}

// The preview and the tap go the same way to the rules: with no item, the bomb and the row item
// armed, the balls the preview rings are exactly the balls the tap then removes.
TEST(TapPath, ThePreviewRingsTheBallsTheTapRemoves) {
    GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Normal);
    struct Case {
        const char* name;
        std::optional<ItemType> item;
        int column;
        int row;
    };
    const auto group = game.findGroup();
    ASSERT_FALSE(group.empty());
    const std::vector<Case> cases = {{"group", std::nullopt, group[0].first, group[0].second},
                                     {"bomb at the edge", ItemType::Bomb, 0, 1},
                                     {"bomb", ItemType::Bomb, 5, 4},
                                     {"row", ItemType::Horizontal, 7, 2}};
    for (const Case& c : cases) {
        if (c.item) {
            game.tap(paths::itemButton(*c.item));
            game.step();
        }
        const std::vector<BoardCell> previewed =
            BoardPreview::cellsFor(ColoredBallManager::Instance(), {c.column, c.row});
        std::set<const ColoredBall*> expected;
        for (const BoardCell cell : previewed) {
            expected.insert(game.ballAt(cell.column, cell.row));
        }
        const std::set<const ColoredBall*> before = ballsOnBoard();
        ASSERT_TRUE(game.tapBall(c.column, c.row)) << c.name;
        game.waitUntilBoardIdle();
        game.step(25);
        std::set<const ColoredBall*> removed;
        const std::set<const ColoredBall*> after = ballsOnBoard();
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::inserter(removed, removed.begin()));
        EXPECT_EQ(removed, expected) << c.name;
        EXPECT_GE(removed.size(), 2u) << c.name;
    }
}

// A build without records that continued the saved game and saved a later one leaves the first
// game's record beside the new save: the continued game is then played unrecorded (and still
// ranked), never as the other game's record.
TEST(RecordedGames, ARecordOfAnotherGameBesideTheSaveIsNotContinued) {
    engine::MemoryPrefStore store;
    {
        GameFixture first({.store = &store});
        first.start();
        first.startMode(GameMode::GameMode_Normal);
        playGroups(first, 3);
        first.tap(paths::kPauseButton);
        first.step(15);
        first.tap(paths::kPauseLeave);
        first.step(30);
        // As the older build would: the saved game changes, its record stays.
        records::Record other = GameRecorder::Instance().record();
        other.events.back().score += 1;
        GuardedPrefs::SetString("SaveRecord", persistence::base64Encode(records::encode(other)));
        first.quit();
    }
    GameFixture second({.seed = 3, .store = &store});
    second.start();
    second.tap(paths::kContinueButton);
    second.step(30);
    second.waitUntilBoardIdle();
    playGroups(second, 2);
    pressL(second);
    ASSERT_EQ(head(), EnumScreen::GAME_OVER);
    EXPECT_FALSE(GameRecorder::Instance().recording());
    EXPECT_FALSE(GameRecorder::Instance().finished());
}

std::vector<ScoreEntry> easyRows() {
    std::vector<ScoreEntry> rows;
    ScoreStore::Current().Fetch("scores/Easy", 100,
                                [&](bool, std::vector<ScoreEntry> got) { rows = std::move(got); });
    return rows;
}

// One game is one row, however often its game-over card is raised; a game continued after an
// advertisement keeps its row, with the later result.
TEST(RecordedGames, OneGameIsOneRankingRow) {
    GameFixture game({.houseAds = true});
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    game.step(kAdReadyFrames);
    playGroups(game, 3);
    pressL(game);
    pressL(game);
    pressL(game);
    EXPECT_EQ(game.label(paths::kGameOverRank), "1위");
    ASSERT_EQ(easyRows().size(), 1u);
    const std::int32_t first = easyRows()[0].score;

    game.tap(paths::kGameOverContinue);
    game.step(kRewardFrames + 20);
    ASSERT_EQ(head(), EnumScreen::GAME);
    playGroups(game, 3);
    pressL(game);
    const std::vector<ScoreEntry> rows = easyRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(rows[0].score, first);
    EXPECT_EQ(rows[0].score, ScoreManager::Instance().Score());
    EXPECT_EQ(game.label(paths::kGameOverRank), "1위");

    // Back on the menu, L raises the card again and ranks nothing more.
    game.tap(paths::kGameOverMenu);
    game.step(20);
    pressL(game);
    EXPECT_EQ(easyRows().size(), 1u);

    // A second game has a row of its own.
    game.tap(paths::kGameOverMenu);
    game.step(20);
    game.startMode(GameMode::GameMode_Easy);
    playGroups(game, 2);
    pressL(game);
    EXPECT_EQ(easyRows().size(), 2u);
}

}  // namespace
