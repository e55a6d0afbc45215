// Drawing frames of the real game screen with the desktop's software renderer at the default
// window size (540 x 960), once the game screen has faded in.
//   - BM_DrawGameFrame redraws the whole frame, as after a resize; the variants leave one layer
//     out, to show what each costs: the opaque backdrop (background, top bar and well in one
//     picture), the board's 165 balls, the top bar and the item buttons.
//   - BM_DrawFallingBalls is what the window does while balls fall: one, three or all eleven
//     columns move a unit each frame, and only what changed is redrawn.
//   - BM_DrawRemoval is a player's removal frame by frame: the mouse over a group outlines it
//     with its points, the tap removes it, its "+N" rises while the balls shrink, fall and the
//     columns close up; each frame of the game is stepped outside the timing and drawn inside.
//   - BM_DrawMenuFrame is the menu over its full-window background: redrawn whole (argument 0),
//     as when a panel over it fades, and with one mode card shrinking and growing back a little
//     each frame (1), as while it is held, so that only the card's part is redrawn.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "board/colored_ball.hpp"
#include "board/score_popups.hpp"
#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "tests/scene/game_fixture.hpp"

namespace {

// Frames after the board landed until the game screen's fade-in is surely over.
constexpr int kFadeFrames = 30;

// Objects switched off for each variant (none for the whole frame).
constexpr std::array<std::array<std::string_view, 2>, 4> kLeftOut = {{
    {},
    {"Canvas/Game/Backdrop"},
    {"Canvas/Game/Board"},
    {"Canvas/Game/Top", "Canvas/Game/Bottom"},
}};

struct Screen {
    game_test::GameFixture game{{.seed = 5, .art = game_scene::ArtDetail::Full}};
    std::unique_ptr<engine::sdl::OffscreenTarget> target =
        engine::sdl::OffscreenTarget::create(540, 960);
    std::unique_ptr<engine::sdl::SceneRenderer> renderer;
    int frame = 0;

    Screen() {
        game.start();
        game.startMode(GameMode::GameMode_Easy);
        game.step(kFadeFrames);
        const auto font = engine::sdl::findKoreanFont();
        renderer = std::make_unique<engine::sdl::SceneRenderer>(
            target->renderer(),
            font ? engine::sdl::TextRenderer::create(target->renderer(), *font) : nullptr);
    }

    // Columns [0, columns) a unit up or down, as while balls fall, and the frame drawn.
    engine::sdl::SceneRenderer::Redrawn drawFrame(int columns) {
        for (int column = 0; column < columns; ++column) {
            for (int row = 0; row < 15; ++row) {
                if (ColoredBall* ball = game.ballAt(column, row)) {
                    engine::LayoutRect& rect = *ball->rect();
                    rect.setAnchoredY(rect.anchoredPosition().y +
                                      ((frame % 2) != 0 ? 1.0f : -1.0f));
                }
            }
        }
        ++frame;
        return renderer->draw(game.scene(), target->view());
    }
};

void BM_DrawGameFrame(benchmark::State& state) {
    Screen screen;
    for (std::string_view path : kLeftOut[static_cast<std::size_t>(state.range(0))]) {
        if (!path.empty()) {
            screen.game.get(path).setActive(false);
        }
    }
    screen.renderer->setPartialRedraw(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.drawFrame(1));
    }
    state.counters["items"] = static_cast<double>(screen.renderer->lastItemCount());
}
BENCHMARK(BM_DrawGameFrame)
    ->ArgName("without")  // 0 whole frame, 1 no backdrop, 2 no balls, 3 no bars
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

void BM_DrawFallingBalls(benchmark::State& state) {
    Screen screen;
    const int columns = static_cast<int>(state.range(0));
    std::int64_t pixels = 0;
    for (auto _ : state) {
        pixels += screen.drawFrame(columns).pixels;
    }
    state.counters["redrawn"] = benchmark::Counter(static_cast<double>(pixels) / (540.0 * 960.0),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawFallingBalls)
    ->ArgName("columns")
    ->Arg(1)
    ->Arg(3)
    ->Arg(11)
    ->Unit(benchmark::kMillisecond);

void BM_DrawRemoval(benchmark::State& state) {
    Screen screen;
    game_test::GameFixture& game = screen.game;
    std::int64_t pixels = 0;
    int frameOfRemoval = 0;
    int removals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (frameOfRemoval == 0) {
            game.waitUntilBoardIdle();
            auto group = game.findGroup();
            if (group.empty()) {
                game.startMode(GameMode::GameMode_Easy);
                group = game.findGroup();
            }
            const engine::Vec2 at =
                game.ballAt(group[0].first, group[0].second)->rect()->worldRect().center();
            game.runner().runtime().input().queuePointer(engine::PointerEvent::Phase::Move, at);
            game.step();  // the preview
            game.runner().tap(at);
            ++removals;
        }
        game.step();
        frameOfRemoval = (frameOfRemoval + 1) % (ScorePopups::kFrames + 2);
        state.ResumeTiming();
        pixels += screen.renderer->draw(game.scene(), screen.target->view()).pixels;
    }
    state.counters["redrawn"] = benchmark::Counter(static_cast<double>(pixels) / (540.0 * 960.0),
                                                   benchmark::Counter::kAvgIterations);
    state.counters["removals"] = removals;
}
BENCHMARK(BM_DrawRemoval)->Unit(benchmark::kMillisecond);

void BM_DrawMenuFrame(benchmark::State& state) {
    game_test::GameFixture game{{.seed = 5, .art = game_scene::ArtDetail::Full}};
    game.start();
    game.step(kFadeFrames);
    const auto target = engine::sdl::OffscreenTarget::create(540, 960);
    const auto font = engine::sdl::findKoreanFont();
    engine::sdl::SceneRenderer renderer(
        target->renderer(),
        font ? engine::sdl::TextRenderer::create(target->renderer(), *font) : nullptr);
    const bool partial = state.range(0) != 0;
    renderer.setPartialRedraw(partial);
    engine::LayoutRect& card = *game.get("Canvas/Menu/Frame/Modes/Content/Easy").rect();
    renderer.draw(game.scene(), target->view());
    int frame = 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        if (partial) {
            const float scale = (++frame % 2) != 0 ? 0.97f : 1.0f;
            card.setLocalScale({scale, scale});
        }
        pixels += renderer.draw(game.scene(), target->view()).pixels;
    }
    state.counters["redrawn"] = benchmark::Counter(static_cast<double>(pixels) / (540.0 * 960.0),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawMenuFrame)->ArgName("partial")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
