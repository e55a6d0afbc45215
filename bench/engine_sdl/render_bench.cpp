// Cost of drawing a full board screen with the software renderer at the default window size:
// a background, 11 x 15 ball pictures, a few labels. A frame must stay well inside 33 ms.
// BM_DrawBoardFrame redraws it whole (argument 0) or only what changed (1).

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/canvas.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/picture.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/picture_textures.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/text_label.hpp"

namespace {

using namespace engine;

PicturePtr disc(int size) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size) * 4, 255);
    const float r = static_cast<float>(size) * 0.5F;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5F - r, y + 0.5F - r);
            px[static_cast<std::size_t>((y * size + x) * 4 + 3)] =
                static_cast<std::uint8_t>(std::clamp(r - d, 0.0F, 1.0F) * 255.0F);
        }
    }
    return std::make_shared<const Picture>(size, size, std::move(px), "disc");
}

LayoutRect& box(GameObject& o, float x, float y, float w, float h) {
    auto& r = o.addComponent<LayoutRect>();
    r.setAnchors({0, 0}, {0, 0});
    r.setPivot({0, 0});
    r.setSizeDelta({w, h});
    r.setAnchoredPosition({x, y});
    return r;
}

struct BoardScene {
    HeadlessRunner run;
    std::vector<LayoutRect*> balls;
    TextLabel* score = nullptr;

    BoardScene() {
        GameObject& canvas = run.scene().createRoot("Canvas");
        canvas.addComponent<Canvas>();
        box(canvas, 0, 0, 1080, 1920);
        GameObject& bg = canvas.createChild("Background");
        box(bg, 0, 0, 1080, 1920);
        bg.addComponent<Image>().setPicture(Picture::solid(1, 256, {0.1F, 0.1F, 0.3F, 1.0F}));
        const PicturePtr ball = disc(256);
        const Color colours[] = {{1, 0.3F, 0.3F, 1}, {1, 0.8F, 0.2F, 1},    {0.3F, 0.8F, 0.4F, 1},
                                 {0.3F, 0.6F, 1, 1}, {0.6F, 0.4F, 0.9F, 1}, {1, 0.5F, 0.8F, 1}};
        for (int c = 0; c < 11; ++c) {
            for (int r = 0; r < 15; ++r) {
                GameObject& b = canvas.createChild("Ball");
                balls.push_back(&box(b, 20.0F + 95.0F * c, 200.0F + 95.0F * r, 90, 90));
                auto& image = b.addComponent<Image>();
                image.setPicture(ball);
                image.setColor(colours[(c * 7 + r * 3) % 6]);
            }
        }
        GameObject& label = canvas.createChild("Score");
        box(label, 0, 1700, 1080, 150);
        score = &label.addComponent<TextLabel>();
        score->setFontSize(90);
        score->setText("점수 0");
        run.load();
        run.step();
    }
};

void BM_DrawBoardFrame(benchmark::State& state) {
    BoardScene scene;
    auto target = sdl::OffscreenTarget::create(540, 960);
    auto font = sdl::findKoreanFont();
    sdl::SceneRenderer renderer(
        target->renderer(), font ? sdl::TextRenderer::create(target->renderer(), *font) : nullptr);
    renderer.setPartialRedraw(state.range(0) != 0);
    int frame = 0;
    for (auto _ : state) {
        // A column falls a little each frame, as after a removal.
        for (int r = 0; r < 15; ++r) {
            scene.balls[static_cast<std::size_t>(r)]->setAnchoredY(200.0F + 95.0F * r -
                                                                   static_cast<float>(frame % 10));
        }
        ++frame;
        renderer.draw(scene.run.scene(), target->view());
        benchmark::DoNotOptimize(renderer.lastItemCount());
    }
}
BENCHMARK(BM_DrawBoardFrame)->ArgName("partial")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawBoardFrameNewScore(benchmark::State& state) {
    BoardScene scene;
    auto target = sdl::OffscreenTarget::create(540, 960);
    auto font = sdl::findKoreanFont();
    sdl::SceneRenderer renderer(
        target->renderer(), font ? sdl::TextRenderer::create(target->renderer(), *font) : nullptr);
    int score = 0;
    for (auto _ : state) {
        scene.score->setText("점수 " + std::to_string(score += 25));  // a label never seen before
        renderer.draw(scene.run.scene(), target->view());
    }
}
BENCHMARK(BM_DrawBoardFrameNewScore)->Unit(benchmark::kMillisecond);

// A picture drawn for the first time, as in a program's first frame: the menu's background (a
// small opaque picture enlarged over the 540 x 960 window, which keeps no texture and is resized
// as it is drawn, argument 0) and a translucent panel picture kept stretched and drawn at its own
// size (argument 1, its texture made).
void BM_FirstTexture(benchmark::State& state) {
    auto target = sdl::OffscreenTarget::create(540, 960);
    const bool background = state.range(0) == 0;
    PicturePtr picture;
    int width = 540;
    int height = 960;
    if (background) {
        std::vector<std::uint8_t> px;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 270; ++x) {
                px.insert(px.end(), {static_cast<std::uint8_t>(20 + y / 8),
                                     static_cast<std::uint8_t>(20 + x / 6), 90, 255});
            }
        }
        picture = std::make_shared<const Picture>(270, 480, std::move(px), "background");
    } else {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(55 * 55) * 4, 255);
        for (std::size_t i = 3; i < px.size(); i += 16) {
            px[i] = 0;  // a few transparent pixels, as in the corners
        }
        width = 450;
        height = 770;
        picture = std::make_shared<const Picture>(width, height, 55, 55, std::move(px), "panel");
    }
    const SDL_Rect window{0, 0, width, height};
    for (auto _ : state) {
        sdl::PictureTextures textures(target->renderer());
        const auto drawable = textures.get(*picture, width, height, 0xFFFFFF);
        if (drawable.direct) {
            textures.drawDirect(*picture, window, window, {255, 255, 255, 255}, SDL_BLENDMODE_NONE);
            SDL_RenderFlush(target->renderer());
        }
        benchmark::DoNotOptimize(drawable.texture);
    }
}
BENCHMARK(BM_FirstTexture)->ArgName("panel")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
