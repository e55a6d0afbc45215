// How long the game's start-up spends making its pictures and sounds. Target: everything in
// well under a second in the release build.
#include <benchmark/benchmark.h>

#include "assets/badges.hpp"
#include "assets/balls.hpp"
#include "assets/catalog.hpp"
#include "assets/icons.hpp"
#include "assets/palette.hpp"
#include "assets/surfaces.hpp"
#include "common/modes.hpp"

namespace {

void BM_BallPictures(benchmark::State& state) {
    for (auto _ : state) {
        // DoNotOptimize makes the otherwise unused result count as used, so the compiler can't
        // drop the work being timed.
        benchmark::DoNotOptimize(assets::makeBallPictures(assets::kBallPictureSize));
    }
}
BENCHMARK(BM_BallPictures)->Unit(benchmark::kMillisecond);

void BM_Icon(benchmark::State& state) {
    // The benchmark argument is the icon's enum value; the label puts its name beside the number
    // in the report.
    const auto icon = static_cast<assets::Icon>(state.range(0));
    state.SetLabel(std::string(assets::iconName(icon)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(assets::makeIcon(icon, assets::kIconSize));
    }
}
// DenseRange includes both ends, hence the - 1: with three icons it would run 0, 1 and 2, each as
// its own result. Reported in microseconds, unlike the other benchmarks here.
BENCHMARK(BM_Icon)->DenseRange(0, assets::kIconCount - 1)->Unit(benchmark::kMicrosecond);

void BM_ModeBadges(benchmark::State& state) {
    for (auto _ : state) {
        // One iteration makes the badges of all modes, so the reported time is for the whole set
        // and grows when a mode is added.
        for (const modes::ModeInfo& mode : modes::all()) {
            benchmark::DoNotOptimize(assets::makeModeBadge(mode));
        }
    }
}
BENCHMARK(BM_ModeBadges)->Unit(benchmark::kMillisecond);

void BM_Background(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(assets::makeBackground(
            assets::kBackgroundWidth, assets::kBackgroundHeight, assets::palette::kBackgroundTop,
            assets::palette::kBackgroundBottom));
    }
}
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond);

void BM_AllPictures(benchmark::State& state) {
    for (auto _ : state) {
        // Declared inside the loop so that each iteration fills an empty set; building and
        // destroying the set is therefore part of the measured time.
        assets::AssetSet set;
        assets::generatePictures(set);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_AllPictures)->Unit(benchmark::kMillisecond);

void BM_EffectSounds(benchmark::State& state) {
    for (auto _ : state) {
        assets::AssetSet set;
        assets::generateEffectSounds(set);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_EffectSounds)->Unit(benchmark::kMillisecond);

void BM_Music(benchmark::State& state) {
    for (auto _ : state) {
        // Music is timed apart from the effect sounds, so a slowdown in either shows up on its
        // own.
        assets::AssetSet set;
        assets::generateMusic(set);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_Music)->Unit(benchmark::kMillisecond);

void BM_Everything(benchmark::State& state) {
    for (auto _ : state) {
        // Goes through the single generateAssets call, while the benchmarks above call the
        // separate generators directly, so its time need not equal their sum.
        benchmark::DoNotOptimize(assets::generateAssets());
    }
}
BENCHMARK(BM_Everything)->Unit(benchmark::kMillisecond);

}  // namespace
