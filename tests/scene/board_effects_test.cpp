// What moves or pops over the board keeps its size relative to the balls at every window
// shape, and stays on the board: the items' shake, the sparks of removed balls, the "+N" of a
// removal and the preview's points. Measured on the real scene at a phone's, a square and a
// landscape window's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "board/score_popups.hpp"
#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/text_label.hpp"
#include "flow/score_manager.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/board_preview.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;

struct Shape {
    const char* name;
    float aspect;
};
constexpr Shape kShapes[] = {{"phone 540x960", 9.0f / 16.0f},
                             {"square 600x600", 1.0f},
                             {"landscape 1280x720", 16.0f / 9.0f}};

float cellOf() {
    return FieldManager::Instance().CellSizeY();
}

// The board at rest on the canvas: the panel's lower-left corner and the board's size.
engine::Rect boardRect() {
    const MiddlePanelManager& panel = MiddlePanelManager::Instance();
    const engine::Rect r = panel.PanelRect()->worldRect();
    return {r.x, r.y, panel.RectSize().x, panel.RectSize().y};
}

bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(BoardEffects, ABombShakesTheBoardAndScattersSparksAsFarInBallsAtEveryShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        GameFixture game({.aspect = shape.aspect});
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        const float cell = cellOf();
        engine::LayoutRect& panel = *game.get(paths::kBoard).rect();
        const engine::Vec2 rest = panel.anchoredPosition();

        game.tap(paths::itemButton(ItemType::Bomb));
        ASSERT_TRUE(game.tapBall(5, 7));
        float farthest = 0.0f;      // of the board from its place, in cells
        float largestSpark = 0.0f;  // in cells
        float farthestSpark = 0.0f;
        int sparks = 0;
        for (int frame = 0; frame < 24; ++frame) {
            const engine::Vec2 d = panel.anchoredPosition() - rest;
            farthest = std::max(farthest, std::hypot(d.x, d.y) / cell);
            for (const engine::ParticleEffect* effect :
                 game.get(paths::kBoard).getComponentsInChildren<engine::ParticleEffect>()) {
                for (const engine::Particle& p : effect->particles()) {
                    ++sparks;
                    largestSpark = std::max(largestSpark, p.size / cell);
                    farthestSpark =
                        std::max(farthestSpark, std::hypot(p.position.x, p.position.y) / cell);
                }
            }
            game.step();
        }
        // The phone's strength of 100 units is 1.08 of its cells; a shake never goes further
        // than its strength, and this one visibly moves.
        EXPECT_LE(farthest, 100.0f / FieldManager::kReferenceCell + 0.01f);
        EXPECT_GT(farthest, 0.3f);
        EXPECT_FLOAT_EQ(panel.anchoredPosition().x, rest.x);
        EXPECT_FLOAT_EQ(panel.anchoredPosition().y, rest.y);
        // The sparks of 25 balls: at most as large as at the phone's 26 units, and within the
        // reach of their speed and fall over their life (under two cells).
        EXPECT_GT(sparks, 0);
        EXPECT_LE(largestSpark, 26.0f / FieldManager::kReferenceCell + 0.01f);
        EXPECT_LT(farthestSpark, 2.0f);
    }
}

TEST(BoardEffects, ThePointsOfARemovalAreSizedByTheCellAndRiseWithinTheBoard) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        GameFixture game({.aspect = shape.aspect});
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        const float cell = cellOf();
        const engine::Rect board = boardRect();
        const std::string first = std::string(paths::kScorePopups) + "/Points1";
        auto& label = *game.get(first).getComponent<engine::TextLabel>();
        // The same share of a cell as on the phone's board, with its dark outline.
        // (or the scene's smallest text size, where the board is small).
        EXPECT_NEAR(label.fontSize(), std::max(0.775f * cell, game.scene().minimumFontSize()),
                    0.01f);
        EXPECT_NEAR(game.get(first).rect()->size().x / cell, 320.0f / FieldManager::kReferenceCell,
                    0.001f);
        EXPECT_GT(label.outlineWidth(), 0.0f);

        // The top row, cleared by the row item: its points would rise out over the score bar if
        // they started on the row itself.
        game.tap(paths::itemButton(ItemType::Horizontal));
        ASSERT_TRUE(game.tapBall(5, 14));
        ASSERT_TRUE(game.shown(first));
        for (int frame = 0; frame <= ScorePopups::kFrames; ++frame) {
            SCOPED_TRACE(frame);
            const engine::Rect r = game.get(first).rect()->worldRect();
            EXPECT_TRUE(inside(r, board))
                << r.x << "," << r.y << " " << r.w << "x" << r.h << " on the board " << board.x
                << "," << board.y << " " << board.w << "x" << board.h;
            game.step();
        }
        EXPECT_FALSE(game.shown(first));
    }
}

TEST(BoardEffects, ThePreviewsPointsLieBesideTheAreaTheyPreviewAndOnTheBoard) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        GameFixture game({.aspect = shape.aspect});
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        auto& preview = *game.get(paths::kBoardPreview).getComponent<BoardPreview>();
        const engine::Rect board = boardRect();
        engine::GameObject& points = game.get(paths::kBoardPreviewPoints);
        engine::InputState& input = game.runner().runtime().input();

        // The bomb's diamond in the middle, near the top and near the bottom, and a group.
        game.tap(paths::itemButton(ItemType::Bomb));
        for (const auto& [column, row] : {std::pair{5, 7}, std::pair{2, 13}, std::pair{8, 1}}) {
            SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
            input.queuePointer(engine::PointerEvent::Phase::Move,
                               game.ballAt(column, row)->rect()->worldRect().center());
            game.step();
            ASSERT_FALSE(preview.Cells().empty());
            ASSERT_TRUE(points.activeInHierarchy());
            const engine::Rect pill = points.rect()->worldRect();
            EXPECT_TRUE(inside(pill, board));
            for (const BoardCell& c : preview.Cells()) {
                const engine::Rect ball = game.ballAt(c.column, c.row)->rect()->worldRect();
                EXPECT_FALSE(overlaps(pill, ball))
                    << "over the ball at " << c.column << "," << c.row;
            }
        }
    }
}

TEST(BoardEffects, TheFirstItemHintLiesOffTheBoardAtEveryShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        GameFixture game({.aspect = shape.aspect});
        game.start();
        game.startMode(GameMode::GameMode_Time);
        game.tap(paths::itemButton(ItemType::Bomb));
        ASSERT_TRUE(game.shown(paths::kItemHint));
        const engine::Rect hint = game.get(paths::kItemHint).rect()->worldRect();
        EXPECT_FALSE(overlaps(hint, boardRect()));
        const engine::Vec2 canvas = game.scene().canvasSize();
        EXPECT_TRUE(inside(hint, {0.0f, 0.0f, canvas.x, canvas.y}));
        // Nor over the pause button or the countdown.
        for (std::string_view path : {paths::kPauseButton, paths::kTimeLabel,
                                      std::string_view("Canvas/Game/Top/Frame/Time/Clock")}) {
            EXPECT_FALSE(overlaps(hint, game.get(path).rect()->worldRect())) << path;
        }
    }
}

// A landscape window shows the mode's recorded best beside the board; a portrait one has no room
// for it. The score of the game in play is no best until the game ends: on the frames around
// the first tap, and after a restart that records nothing, the side keeps the recorded best.
TEST(BoardEffects, ALandscapeWindowShowsTheRecordedBestScoreBesideTheBoard) {
    {
        GameFixture game({.aspect = 9.0f / 16.0f});
        game.start();
        EXPECT_EQ(game.find(paths::kBestAside), nullptr);
    }
    GameFixture game({.aspect = 16.0f / 9.0f});
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const std::string best = std::string(paths::kBestAside) + "/Frame/Best";
    ASSERT_TRUE(game.shown(best));
    EXPECT_EQ(game.label(best), "0");
    EXPECT_FALSE(overlaps(game.get(paths::kBestAside).rect()->worldRect(), boardRect()));
    EXPECT_FALSE(overlaps(game.get(paths::kItemRow).rect()->worldRect(), boardRect()));

    const auto group = game.findGroup();
    ASSERT_FALSE(group.empty());
    ASSERT_TRUE(game.tapBall(group.front().first, group.front().second));
    EXPECT_EQ(game.label(best), "0");  // the frame of the tap
    game.step();
    EXPECT_EQ(game.label(best), "0");
    ASSERT_TRUE(game.waitUntilBoardIdle());
    const std::int32_t firstGame = ScoreManager::Instance().Score();
    ASSERT_GT(firstGame, 0);
    EXPECT_EQ(game.label(best), "0");

    // Restarted from the pause screen: that score was never recorded.
    game.tap(paths::kPauseButton);
    game.step(15);
    game.tap(paths::kPauseRestart);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(ScoreManager::Instance().Score(), 0);
    EXPECT_EQ(game.label(best), "0");

    // A game that ends records its score: the frame after the end shows it (the side reads the
    // best before the keys of its frame are handled), and so does the next game, whose own
    // first points leave it alone.
    ScoreManager::Instance().SetValue(1500);
    game.step();
    EXPECT_EQ(game.label(best), "0");
    game.press(engine::Key::L);
    game.step();
    EXPECT_EQ(game.label(best), "1,500");
    game.step(30);
    game.tap(paths::kGameOverRestart);
    ASSERT_TRUE(game.waitUntilBoardIdle());
    EXPECT_EQ(game.label(best), "1,500");
    const auto next = game.findGroup();
    ASSERT_FALSE(next.empty());
    ASSERT_TRUE(game.tapBall(next.front().first, next.front().second));
    EXPECT_EQ(game.label(best), "1,500");
}

}  // namespace
