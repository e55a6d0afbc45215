// Cost of text with the Hangul font: opening the face, and a paragraph whose glyphs are all made
// afresh (read from the font file, outlined and drawn), as on a text-heavy screen shown for the
// first time.

#include <benchmark/benchmark.h>

#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/text_renderer.hpp"

namespace {

using namespace engine;

constexpr const char* kParagraph =
    "같은 색의 공을 눌러 한꺼번에 터뜨리세요. 많이 모아 터뜨릴수록 점수가 크게 올라갑니다. "
    "더 이상 터뜨릴 공이 없으면 게임이 끝나고, 최고 점수는 기록에 남습니다.";

void BM_TextOpenFont(benchmark::State& state) {
    auto target = sdl::OffscreenTarget::create(540, 960);
    const auto font = sdl::findKoreanFont();
    if (!font) {
        state.SkipWithError("no Korean font");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(sdl::TextRenderer::create(target->renderer(), *font));
    }
}
BENCHMARK(BM_TextOpenFont)->Unit(benchmark::kMillisecond);

// Two sizes in turn: setting the other size drops the glyphs made at the last one, and the
// blocks are let go each time, so every glyph is made again.
void BM_TextFreshGlyphs(benchmark::State& state) {
    auto target = sdl::OffscreenTarget::create(540, 960);
    const auto font = sdl::findKoreanFont();
    auto text = font ? sdl::TextRenderer::create(target->renderer(), *font) : nullptr;
    if (!text) {
        state.SkipWithError("no Korean font");
        return;
    }
    int size = 40;
    for (auto _ : state) {
        size = size == 40 ? 41 : 40;
        benchmark::DoNotOptimize(text->render(kParagraph, size, 480, sdl::LineAlign::Center));
        for (int i = 0; i <= sdl::TextRenderer::kKeepFrames; ++i) {
            text->endFrame();
        }
    }
}
BENCHMARK(BM_TextFreshGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
