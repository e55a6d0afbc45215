// The work between opening the window and showing the menu: building the game scene (its
// pictures and sounds are made once per process, so the first iteration pays for them), its
// first frame, and its first drawing with fresh caches (fonts opened, glyphs rendered,
// pictures scaled). Part of the budget of 100 ms from start to the first frame on screen.

#include <benchmark/benchmark.h>

#include "engine/headless_runner.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "scene/game_scene.hpp"

namespace {

void BM_MenuFirstFrame(benchmark::State& state) {
    auto target = engine::sdl::OffscreenTarget::create(540, 960);
    const auto font = engine::sdl::findKoreanFont();
    for (auto _ : state) {
        engine::HeadlessRunner run;
        game_scene::buildGameScene(run.scene());
        run.load();
        run.step();
        engine::sdl::SceneRenderer renderer(
            target->renderer(), engine::sdl::TextRenderer::create(target->renderer(), *font));
        renderer.draw(run.scene(), target->view());
        benchmark::DoNotOptimize(renderer.lastItemCount());
    }
}
BENCHMARK(BM_MenuFirstFrame)->Unit(benchmark::kMillisecond);

void BM_FindKoreanFont(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::sdl::findKoreanFont());
    }
}
BENCHMARK(BM_FindKoreanFont)->Unit(benchmark::kMillisecond);

}  // namespace
