// The layout of the real game scene at several window shapes: every control can be reached by a
// tap on its centre, every panel lies on the canvas, and the board's cells come out square and
// fit between the top bar and the item buttons.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "engine/hit_test.hpp"
#include "engine/layout_rect.hpp"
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

    static bool inside(const engine::Rect& r, const engine::Rect& outer) {
        constexpr float kSlack = 0.5f;
        return r.x >= outer.x - kSlack && r.y >= outer.y - kSlack &&
               r.x + r.w <= outer.x + outer.w + kSlack && r.y + r.h <= outer.y + outer.h + kSlack;
    }

    // Runs the frames of a slide-in.
    void settle() { game_.step(16); }

    GameFixture game_;
};

TEST_P(GameSceneLayout, MenuControlsAreReachable) {
    game_.start();
    for (std::string_view path : paths::kModeButtons) {
        expectReachable(path);
    }
    for (std::string_view path :
         {paths::kSettingsButton, paths::kCreditsButton, paths::kQuitButton}) {
        expectReachable(path);
    }
    for (std::string_view path : paths::kBestScoreLabels) {
        expectOnCanvas(path);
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
    // Every ball of the landed board is on the canvas, below the top bar and above the bottom
    // strip, and no two balls overlap.
    for (int x = 0; x < 11; ++x) {
        for (int y = 0; y < 15; ++y) {
            ColoredBall* ball = game_.ballAt(x, y);
            ASSERT_NE(ball, nullptr);
            const engine::Rect r = ball->rect()->worldRect();
            EXPECT_TRUE(inside(r, canvas)) << x << "," << y;
            EXPECT_LE(r.y + r.h, top.y + 1.0f) << x << "," << y;
            EXPECT_GE(r.y, bottom.y + bottom.h - 1.0f) << x << "," << y;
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

TEST_P(GameSceneLayout, GameScreenControlsAndPauseCardAreReachable) {
    game_.start();
    game_.startMode(GameMode::GameMode_Time);
    expectReachable(paths::kPauseButton);
    expectReachable(paths::kBombItem);
    expectReachable(paths::kHorizontalItem);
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
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameSceneLayout,
                         ::testing::Values(Shape{"Phone", 9.0f / 16.0f},
                                           Shape{"Tablet", 3.0f / 4.0f},
                                           Shape{"Tall", 9.0f / 19.5f}, Shape{"Square", 1.0f}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return info.param.name;
                         });

}  // namespace
