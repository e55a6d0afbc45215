// Drawing a frame of the real game screen with the desktop's software renderer at the default
// window size (540 x 960), as the window does on every frame in which something moved. The
// variants leave one layer out, to show what each costs: the opaque backdrop (background, top
// bar and well in one picture), the board's 165 balls, the top bar and the item buttons.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "board/colored_ball.hpp"
#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "tests/scene/game_fixture.hpp"

namespace {

// Objects switched off for each variant (none for the whole frame).
constexpr std::array<std::array<std::string_view, 2>, 4> kLeftOut = {{
    {},
    {"Canvas/Game/Backdrop"},
    {"Canvas/Game/Board"},
    {"Canvas/Game/Top", "Canvas/Game/Bottom"},
}};

void BM_DrawGameFrame(benchmark::State& state) {
    game_test::GameFixture game({.seed = 5, .art = game_scene::ArtDetail::Full});
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    for (std::string_view path : kLeftOut[static_cast<std::size_t>(state.range(0))]) {
        if (!path.empty()) {
            game.get(path).setActive(false);
        }
    }
    auto target = engine::sdl::OffscreenTarget::create(540, 960);
    const auto font = engine::sdl::findKoreanFont();
    engine::sdl::SceneRenderer renderer(
        target->renderer(),
        font ? engine::sdl::TextRenderer::create(target->renderer(), *font) : nullptr);
    int frame = 0;
    for (auto _ : state) {
        // One column a unit up or down each frame, as while balls fall.
        for (int row = 0; row < 15; ++row) {
            if (ColoredBall* ball = game.ballAt(5, row)) {
                engine::LayoutRect& rect = *ball->rect();
                rect.setAnchoredY(rect.anchoredPosition().y + ((frame % 2) != 0 ? 1.0f : -1.0f));
            }
        }
        ++frame;
        renderer.draw(game.scene(), target->view());
        benchmark::DoNotOptimize(renderer.lastItemCount());
    }
    state.counters["items"] = static_cast<double>(renderer.lastItemCount());
}
BENCHMARK(BM_DrawGameFrame)
    ->ArgName("without")  // 0 whole frame, 1 no backdrop, 2 no balls, 3 no bars
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
