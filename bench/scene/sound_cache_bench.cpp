// Every sound of a start (the effects and both music tracks) as the asset worker makes them:
// without a cache (made every time), into an empty cache (a first start: made and written) and
// from a filled one (every later start: read and checked). Each iteration starts from fresh
// art, as a new process does; the cache lives in a temporary directory.
// Target: a start with a filled cache well under a tenth of one that makes the sounds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "assets/pcm.hpp"
#include "engine/asset_queue.hpp"
#include "engine/clip_cache.hpp"
#include "scene/art.hpp"

namespace {

namespace fs = std::filesystem;
using game_scene::ArtDetail;
using game_scene::SceneArt;

const fs::path& cacheDir() {
    static const fs::path dir =
        fs::temp_directory_path() / ("cb_sound_cache_bench_" + std::to_string(getpid()));
    return dir;
}

// Asks for every sound and waits until they are all there.
std::size_t allSounds(const SceneArt& art) {
    engine::AssetQueue queue(engine::AssetQueue::Mode::Slices);
    std::size_t samples = 0;
    art.requestEffects(queue, [&samples](const SceneArt::Effects& effects) {
        for (const auto* set : {&effects.colors, &effects.ui, &effects.feedback}) {
            for (const auto& clip : *set) {
                samples += clip->samples().size();
            }
        }
    });
    art.requestMusic(queue, [&samples](int, const engine::AudioClipPtr& clip) {
        samples += clip->samples().size();
    });
    queue.finish();
    return samples;
}

enum class Cache { None, Empty, Filled };

void run(benchmark::State& state, Cache cache) {
    fs::remove_all(cacheDir());
    if (cache == Cache::Filled) {
        SceneArt art(ArtDetail::Full, 0.1f);
        art.setSoundCache(engine::ClipCache(cacheDir(), assets::soundVersion()));
        allSounds(art);
    }
    std::size_t samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cache == Cache::Empty) {
            fs::remove_all(cacheDir());
        }
        std::optional<SceneArt> art;
        art.emplace(ArtDetail::Full, 0.1f);
        if (cache != Cache::None) {
            art->setSoundCache(engine::ClipCache(cacheDir(), assets::soundVersion()));
        }
        state.ResumeTiming();
        samples = allSounds(*art);
        state.PauseTiming();
        art.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(samples) * 2 / 1e6;
    fs::remove_all(cacheDir());
}

void BM_SoundsWithoutCache(benchmark::State& state) {
    run(state, Cache::None);
}
BENCHMARK(BM_SoundsWithoutCache)->Unit(benchmark::kMillisecond);

void BM_SoundsIntoAnEmptyCache(benchmark::State& state) {
    run(state, Cache::Empty);
}
BENCHMARK(BM_SoundsIntoAnEmptyCache)->Unit(benchmark::kMillisecond);

void BM_SoundsFromAFilledCache(benchmark::State& state) {
    run(state, Cache::Filled);
}
BENCHMARK(BM_SoundsFromAFilledCache)->Unit(benchmark::kMillisecond);

}  // namespace
