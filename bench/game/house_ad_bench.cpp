// The house advertisement card at the default window size (540 x 960), drawn by the desktop's
// software renderer with partial redraws, as the window does.
//   - BM_CardAppears: a tap on the game-over screen's continue button, the frame it runs in and
//     that frame drawn. "frames_late" counts the frames after the tap's frame until the card was
//     drawn (0: the card is in the picture of the tap's own frame); "redrawn" is the share of the
//     window redrawn in that frame.
//   - BM_StillFrame: one frame run and drawn with nothing moving, on the menu (0), while a
//     rewarded card counts down over a game (1: only the countdown's label is redrawn, once a
//     second) and on an interstitial card past its 2 s (2: nothing changes at all). "redrawn" is
//     the average share of the window redrawn per frame, "most" the largest share one frame redrew.
//     The card is shown again before it ends, so the frame that closes it (the game redrawn whole)
//     is not among them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/game_enums.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "scene/scene_paths.hpp"
#include "services/house_ad_card.hpp"
#include "tests/scene/game_fixture.hpp"

namespace {

namespace paths = game_scene::paths;

constexpr double kWindowPixels = 540.0 * 960.0;

struct Window {
    game_test::GameFixture game{{.seed = 5, .art = game_scene::ArtDetail::Full, .houseAds = true}};
    std::unique_ptr<engine::sdl::OffscreenTarget> target =
        engine::sdl::OffscreenTarget::create(540, 960);
    std::unique_ptr<engine::sdl::SceneRenderer> renderer;

    Window() {
        const auto font = engine::sdl::findKoreanFont();
        renderer = std::make_unique<engine::sdl::SceneRenderer>(
            target->renderer(),
            font ? engine::sdl::TextRenderer::create(target->renderer(), *font) : nullptr);
        game.start();
    }
    // Runs a frame and draws it; the pixels redrawn.
    std::int64_t frame() {
        game.step();
        return renderer->draw(game.scene(), target->view()).pixels;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // A lost Easy game on the game-over screen, with the advertisement ready.
    void lose() {
        game.startMode(GameMode::GameMode_Easy);
        game.press(engine::Key::L);
        frames(120);
    }
};

void BM_CardAppears(benchmark::State& state) {
    Window window;
    window.lose();
    std::int64_t late = 0;
    std::int64_t redrawn = 0;
    for (auto _ : state) {
        window.game.runner().tap(paths::kGameOverContinue);
        redrawn += window.frame();
        state.PauseTiming();
        while (!window.game.shown(paths::kHouseAd) && late < 1000) {
            ++late;
            window.frame();
        }
        // Skipped: the notice comes; answered, and the next card is ready 3 s later.
        window.game.press(engine::Key::Escape);
        window.frames(2);
        window.game.runner().tap(std::string(paths::kFirstDialog) + "/Ok");
        window.frames(95);
        state.ResumeTiming();
    }
    state.counters["frames_late"] =
        benchmark::Counter(static_cast<double>(late), benchmark::Counter::kAvgIterations);
    state.counters["redrawn"] = benchmark::Counter(static_cast<double>(redrawn) / kWindowPixels,
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CardAppears)->Unit(benchmark::kMillisecond);

void BM_StillFrame(benchmark::State& state) {
    const bool card = state.range(0) == 1;
    Window window;
    HouseAdCard& ad = *HouseAdCard::Instance;
    if (state.range(0) > 0) {
        window.lose();
    }
    if (state.range(0) == 2) {
        ad.Show(HouseAdCard::Kind::Interstitial, nullptr);
    }
    window.frames(90);
    std::int64_t redrawn = 0;
    std::int64_t most = 0;
    for (auto _ : state) {
        if (card && (!ad.IsShowing() ||
                     ad.Elapsed() >= HouseAdCard::RunSeconds(HouseAdCard::Kind::Rewarded) - 1)) {
            state.PauseTiming();
            ad.Close();
            ad.Show(HouseAdCard::Kind::Rewarded, nullptr);
            window.frames(2);
            state.ResumeTiming();
        }
        const std::int64_t pixels = window.frame();
        redrawn += pixels;
        most = std::max(most, pixels);
    }
    state.counters["redrawn"] = benchmark::Counter(static_cast<double>(redrawn) / kWindowPixels,
                                                   benchmark::Counter::kAvgIterations);
    state.counters["most"] = static_cast<double>(most) / kWindowPixels;
}
BENCHMARK(BM_StillFrame)->ArgName("card")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
