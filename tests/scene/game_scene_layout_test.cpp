// The layout of the real game scene at several window shapes: every control can be reached by a
// tap on its centre, every panel lies on the canvas, and the board's cells come out square and
// fit between the top bar and the item buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "common/game_enums.hpp"
#include "common/modes.hpp"
#include "engine/draw_list.hpp"
#include "engine/game_object.hpp"
#include "engine/hit_test.hpp"
#include "engine/layout_rect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/selectable.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;

struct Shape {
    const char* name;
    float aspect;
};

class GameSceneLayout : public ::testing::TestWithParam<Shape> {
  protected:
    GameSceneLayout() : game_({GetParam().aspect}) {}

    engine::Rect canvasRect() {
        const engine::Vec2 size = game_.scene().canvasSize();
        return {0.0f, 0.0f, size.x, size.y};
    }

    // A tap on the centre of the object reaches the button or switch on that object.
    void expectReachable(std::string_view path) {
        SCOPED_TRACE(std::string(path));
        engine::GameObject& object = game_.get(path);
        ASSERT_TRUE(object.activeInHierarchy());
        const engine::Rect rect = object.rect()->worldRect();
        EXPECT_TRUE(inside(rect, canvasRect()))
            << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h;
        engine::Selectable* target = engine::findTapTarget(game_.scene(), rect.center());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->gameObject(), &object) << "reached " << target->gameObject()->path();
    }

    void expectOnCanvas(std::string_view path) {
        SCOPED_TRACE(std::string(path));
        const engine::Rect rect = game_.get(path).rect()->worldRect();
        EXPECT_TRUE(inside(rect, canvasRect()))
            << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h;
    }

    static bool inside(const engine::Rect& r, const engine::Rect& outer, float slack = 0.5f) {
        return r.x >= outer.x - slack && r.y >= outer.y - slack &&
               r.x + r.w <= outer.x + outer.w + slack && r.y + r.h <= outer.y + outer.h + slack;
    }

    // Whether the two share more than `slack` units either way.
    static bool overlaps(const engine::Rect& a, const engine::Rect& b, float slack) {
        return a.x + slack < b.x + b.w && b.x + slack < a.x + a.w && a.y + slack < b.y + b.h &&
               b.y + slack < a.y + a.h;
    }

    // Runs the frames of a slide-in.
    void settle() { game_.step(16); }

    GameFixture game_;
};

TEST_P(GameSceneLayout, MenuControlsAreReachable) {
    game_.start();
    for (const modes::ModeInfo& mode : modes::all()) {
        expectReachable(paths::modeButton(mode.number));
    }
    for (std::string_view path :
         {paths::kSettingsButton, paths::kCreditsButton, paths::kQuitButton}) {
        expectReachable(path);
    }
    for (const modes::ModeInfo& mode : modes::all()) {
        expectOnCanvas(paths::bestScoreLabel(mode.number));
    }
    expectOnCanvas(paths::kContinuePanel);
}

TEST_P(GameSceneLayout, SettingsAndCreditsCardsFitAndTheirControlsAreReachable) {
    game_.start();
    game_.tap(paths::kSettingsButton);
    settle();
    expectOnCanvas("Canvas/Settings/Card");
    expectReachable(paths::kSoundToggle);
    expectReachable(paths::kMusicToggle);
    expectReachable(paths::kSettingsClose);
    game_.tap(paths::kSettingsClose);
    settle();
    EXPECT_FALSE(game_.shown(paths::kSettings));

    game_.tap(paths::kCreditsButton);
    settle();
    expectOnCanvas("Canvas/Credits/Card");
    expectReachable(paths::kCreditsClose);
}

TEST_P(GameSceneLayout, BoardCellsAreSquareAndTheBoardFitsBetweenTheBars) {
    game_.start();
    game_.startMode(GameMode::GameMode_Hard);
    const FieldManager& field = FieldManager::Instance();
    EXPECT_NEAR(field.CellSizeX(), field.CellSizeY(), 0.5f);

    const engine::Rect top = game_.get("Canvas/Game/Top").rect()->worldRect();
    const engine::Rect bottom = game_.get("Canvas/Game/Bottom").rect()->worldRect();
    const engine::Rect canvas = canvasRect();
    // Every ball of the landed board is on the canvas, below the top bar and clear of the item
    // buttons, and no two balls overlap.
    for (int x = 0; x < 11; ++x) {
        for (int y = 0; y < 15; ++y) {
            ColoredBall* ball = game_.ballAt(x, y);
            ASSERT_NE(ball, nullptr);
            const engine::Rect r = ball->rect()->worldRect();
            EXPECT_TRUE(inside(r, canvas)) << x << "," << y;
            EXPECT_LE(r.y + r.h, top.y + 1.0f) << x << "," << y;
            // Clear of the item buttons, under the board or (landscape) beside it.
            EXPECT_FALSE(overlaps(r, bottom, 1.0f)) << x << "," << y;
            if (x > 0) {
                const engine::Rect left = game_.ballAt(x - 1, y)->rect()->worldRect();
                EXPECT_LE(left.x + left.w, r.x + 1.0f) << x << "," << y;
            }
        }
    }
    // The board uses most of the width or most of the height left for it.
    const float boardWidth = field.CellSizeX() * 11;
    const float boardHeight = field.CellSizeY() * 15;
    EXPECT_TRUE(boardWidth >= canvas.w * 0.85f || boardHeight >= (top.y - bottom.h) * 0.85f)
        << boardWidth << " x " << boardHeight;
}

// New balls are placed above the board and drop in across the top bar: the board's mask keeps
// them out of sight and out of reach until they are inside, and cuts nothing of a landed board.
TEST_P(GameSceneLayout, TheBoardClipsTheBallsDroppingInAndNothingOfALandedBoard) {
    game_.start();
    game_.tap(paths::modeButton(0));  // the new board is placed above the well
    const FieldManager& field = FieldManager::Instance();
    const engine::Rect panel = game_.get(paths::kBoard).rect()->worldRect();
    const engine::Rect board{panel.x, panel.y, field.CellSizeX() * 11, field.CellSizeY() * 15};
    const auto* mask = game_.get(paths::kBoard).getComponent<engine::RectMask>();
    ASSERT_NE(mask, nullptr);
    // The board, and a unit to the left and below where balls rest rounded down.
    const engine::Rect clip = mask->clipRect();
    EXPECT_NEAR(clip.x, board.x - 1, 0.01f);
    EXPECT_NEAR(clip.y, board.y - 1, 0.01f);
    EXPECT_NEAR(clip.w, board.w + 1, 0.01f);
    EXPECT_NEAR(clip.h, board.h + 1, 0.01f);

    auto shownBalls = [this, &clip] {
        std::vector<engine::DrawItem> items;
        engine::collectDrawList(game_.scene(), items);
        int shown = 0;
        for (int x = 0; x < 11; ++x) {
            for (int y = 0; y < 15; ++y) {
                const engine::Rect r = game_.ballAt(x, y)->rect()->worldRect();
                const bool drawn = std::any_of(items.begin(), items.end(), [&](const auto& item) {
                    return item.rect == r && (!item.clipped || item.clip == clip);
                });
                EXPECT_TRUE(drawn) << x << "," << y;
                shown += engine::intersection(r, clip).h > 0.01f ? 1 : 0;
                // A tap where the ball is drawn reaches it only where the board shows it.
                const engine::Selectable* target = engine::findTapTarget(game_.scene(), r.center());
                const bool reached =
                    target != nullptr && target->gameObject() == game_.ballAt(x, y)->gameObject();
                EXPECT_EQ(reached, clip.contains(r.center())) << x << "," << y;
            }
        }
        return shown;
    };
    EXPECT_EQ(shownBalls(), 0);
    ASSERT_TRUE(game_.waitUntilBoardIdle());
    EXPECT_EQ(shownBalls(), 165);
    for (int x = 0; x < 11; ++x) {
        for (int y = 0; y < 15; ++y) {
            const engine::Rect r = game_.ballAt(x, y)->rect()->worldRect();
            // (within float noise: a hundredth of a canvas unit, far below a pixel)
            EXPECT_TRUE(inside(r, clip, 0.01f)) << x << "," << y << " is cut";
        }
    }
}

TEST_P(GameSceneLayout, GameScreenControlsAndPauseCardAreReachable) {
    game_.start();
    game_.startMode(GameMode::GameMode_Time);
    expectReachable(paths::kPauseButton);
    expectReachable(paths::itemButton(ItemType::Bomb));
    expectReachable(paths::itemButton(ItemType::Horizontal));
    expectOnCanvas(paths::kTimeLabel);
    expectOnCanvas(paths::kScoreLabel);

    game_.tap(paths::kPauseButton);
    settle();
    expectOnCanvas("Canvas/Pause/Card");
    for (std::string_view path :
         {paths::kPauseResume, paths::kPauseRestart, paths::kPauseGiveUp, paths::kPauseLeave}) {
        expectReachable(path);
    }
    // Nothing of the game screen can be tapped through the pause panel.
    const engine::Rect pause = game_.get(paths::kPauseButton).rect()->worldRect();
    EXPECT_EQ(engine::findTapTarget(game_.scene(), pause.center()), nullptr);
}

TEST_P(GameSceneLayout, GameOverCardFitsAndItsControlsAreReachable) {
    game_.start();
    game_.startMode(GameMode::GameMode_Easy);
    game_.press(engine::Key::L);
    settle();
    EXPECT_EQ(ScreenStackController::getInstance().getScreenHead(), EnumScreen::GAME_OVER);
    expectOnCanvas("Canvas/GameOver/Card");
    expectReachable(paths::kGameOverRestart);
    expectReachable(paths::kGameOverMenu);
    // From the title down to the first button, each part lies wholly below the one before: the
    // new-best banner clear of the trophy's foot and of the score.
    const std::vector<std::string_view> column = {
        paths::kGameOverTitle,   "Canvas/GameOver/Card/Trophy", paths::kGameOverNewBest,
        paths::kGameOverScore,   paths::kGameOverHighscore,     paths::kGameOverRank,
        paths::kGameOverContinue};
    for (std::size_t i = 1; i < column.size(); ++i) {
        const engine::Rect above = game_.get(column[i - 1]).rect()->worldRect();
        const engine::Rect below = game_.get(column[i]).rect()->worldRect();
        EXPECT_GE(above.y, below.y + below.h - 0.01f) << column[i] << " under " << column[i - 1];
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameSceneLayout,
                         ::testing::Values(Shape{"Phone", 9.0f / 16.0f},
                                           Shape{"Tablet", 3.0f / 4.0f},
                                           Shape{"Tall", 9.0f / 19.5f}, Shape{"Square", 1.0f},
                                           Shape{"Landscape", 16.0f / 9.0f}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return info.param.name;
                         });

}  // namespace
