// The scene's art as the game makes it (Full detail, for a 540 x 960 window): what the first
// frame waits for (the art made at once and the menu's pictures, with the scene built around
// them), what goes onto the asset queue after it (the other screens' pictures and the sound
// effects) and the music. Each iteration starts from fresh art, as a new process does.
// Targets: the first screen well under the 45 ms a peer needs to its first picture; the queued
// rest never on the main thread of the program.
#include <benchmark/benchmark.h>

#include "engine/asset_queue.hpp"
#include "engine/runtime.hpp"
#include "scene/art.hpp"
#include "scene/game_scene.hpp"

namespace {

using game_scene::ArtDetail;
using game_scene::SceneArt;

engine::Runtime::Options slices() {
    engine::Runtime::Options options;
    options.assets = std::make_unique<engine::AssetQueue>(engine::AssetQueue::Mode::Slices);
    return options;
}

void BM_FirstScreen(benchmark::State& state) {
    for (auto _ : state) {
        SceneArt art(ArtDetail::Full, 0.5f);
        engine::Runtime runtime(slices());
        game_scene::GameSceneOptions options;
        options.artInstance = &art;
        game_scene::buildGameScene(runtime.scene(), options);
        state.PauseTiming();
        state.counters["queued_pictures"] = art.pending();
        runtime.assets().finish();  // drop nothing the next iteration would miss
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond);

void BM_QueuedAfterTheFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SceneArt art(ArtDetail::Full, 0.5f);
        engine::Runtime runtime(slices());
        game_scene::GameSceneOptions options;
        options.artInstance = &art;
        game_scene::buildGameScene(runtime.scene(), options);
        state.ResumeTiming();
        runtime.assets().finish();
        benchmark::DoNotOptimize(art.pending());
    }
}
BENCHMARK(BM_QueuedAfterTheFirstFrame)->Unit(benchmark::kMillisecond);

void BM_MusicTracks(benchmark::State& state) {
    for (auto _ : state) {
        SceneArt art(ArtDetail::Full, 0.5f);
        engine::AssetQueue queue(engine::AssetQueue::Mode::Slices);
        int tracks = 0;
        art.requestMusic(queue, [&tracks](int, const engine::AudioClipPtr&) { ++tracks; });
        queue.finish();
        benchmark::DoNotOptimize(tracks);
    }
}
BENCHMARK(BM_MusicTracks)->Unit(benchmark::kMillisecond);

}  // namespace
