#include "engine/sdl/scene_renderer.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/group_opacity.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/particle_effect.hpp"
#include "engine/picture.hpp"
#include "engine/rect_mask.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/text_label.hpp"
#include "tests/engine_sdl/test_scene.hpp"

namespace engine::sdl {
namespace {

struct Rgb {
    int r, g, b;
};

class SceneRendererTest : public ::testing::Test {
  protected:
    // A 108 x 192 output for the 1080 x 1920 canvas: one pixel per ten canvas units.
    void SetUp() override {
        target_ = OffscreenTarget::create(108, 192);
        ASSERT_TRUE(target_);
        auto font = findKoreanFont();
        ASSERT_TRUE(font);
        renderer_ = std::make_unique<SceneRenderer>(
            target_->renderer(), TextRenderer::create(target_->renderer(), *font));
        canvas_ = &testing::makeCanvas(run_.scene());
    }

    void draw() {
        if (!run_.scene().loaded()) {
            run_.load();
        }
        run_.step();
        renderer_->draw(run_.scene(), target_->view());
        pixels_.assign(108 * 192, 0);
        ASSERT_EQ(SDL_RenderReadPixels(target_->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       pixels_.data(), 108 * 4),
                  0);
    }

    // The colour at output pixel (x, y), y down.
    Rgb at(int x, int y) const {
        const Uint32 p = pixels_[static_cast<std::size_t>(y * 108 + x)];
        return {static_cast<int>((p >> 16U) & 0xFFU), static_cast<int>((p >> 8U) & 0xFFU),
                static_cast<int>(p & 0xFFU)};
    }

    HeadlessRunner run_;
    std::unique_ptr<OffscreenTarget> target_;
    std::unique_ptr<SceneRenderer> renderer_;
    GameObject* canvas_ = nullptr;
    std::vector<Uint32> pixels_;
};

void expectNear(Rgb actual, Rgb expected, int tolerance = 3) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

TEST_F(SceneRendererTest, DrawsColourImagesBackToFrontWithTheCanvasYAxisUp) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.0F, 0.0F, 1.0F, 1.0F});
    // Lower-left quarter, drawn over the background.
    testing::makeBox(*canvas_, "Low", 0, 0, 540, 960)
        .addComponent<Image>()
        .setColor({1.0F, 0.0F, 0.0F, 1.0F});
    auto& hidden = testing::makeBox(*canvas_, "Hidden", 0, 0, 1080, 1920);
    hidden.addComponent<Image>().setColor({0.0F, 1.0F, 0.0F, 1.0F});
    hidden.setActive(false);
    draw();
    expectNear(at(10, 180), {255, 0, 0});  // bottom-left on screen
    expectNear(at(10, 10), {0, 0, 255});   // top-left
    expectNear(at(100, 180), {0, 0, 255});
}

TEST_F(SceneRendererTest, TintsPicturesAndAppliesGroupOpacity) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.0F, 0.0F, 0.0F, 1.0F});
    auto& picture = testing::makeBox(*canvas_, "Pic", 0, 960, 540, 960).addComponent<Image>();
    picture.setPicture(Picture::solid(4, 4, Color::white()));
    picture.setColor({1.0F, 1.0F, 0.0F, 1.0F});  // white picture tinted yellow
    GameObject& faded = testing::makeBox(*canvas_, "Faded", 540, 960, 540, 960);
    faded.addComponent<GroupOpacity>().setAlpha(0.5F);
    faded.addComponent<Image>().setColor(Color::white());
    draw();
    expectNear(at(20, 40), {255, 255, 0});
    expectNear(at(80, 40), {128, 128, 128}, 4);
    expectNear(at(80, 150), {0, 0, 0});
}

TEST_F(SceneRendererTest, DrawsTextInsideItsRectangleByAlignment) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.0F, 0.0F, 0.0F, 1.0F});
    auto& label = testing::makeBox(*canvas_, "Label", 0, 1420, 1080, 500).addComponent<TextLabel>();
    label.setText("컬러볼");
    label.setFontSize(300.0F);
    label.setColor(Color::white());
    label.setAlignment(HAlign::Left, VAlign::Top);
    draw();
    int inTopLeft = 0;
    int elsewhere = 0;
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 108; ++x) {
            const bool lit = at(x, y).r > 128;
            (y < 50 && x < 100 ? inTopLeft : elsewhere) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inTopLeft, 100);
    EXPECT_EQ(elsewhere, 0);
}

// Lines wrapped beyond their rectangle's height are drawn smaller, inside it; a single line in
// a rectangle drawn tight around its letters keeps its size.
TEST_F(SceneRendererTest, TextTooLongForItsRectangleIsDrawnSmallerInsideIt) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.0F, 0.0F, 0.0F, 1.0F});
    // Canvas rows 860 to 1060 from the bottom: output rows 86 to 106.
    GameObject& box = testing::makeBox(*canvas_, "Label", 0, 860, 1080, 200);
    auto& label = box.addComponent<TextLabel>();
    label.setText("컬러볼 컬러볼 컬러볼 컬러볼 컬러볼 컬러볼 컬러볼 컬러볼");
    label.setFontSize(150.0F);
    label.setColor(Color::white());
    const auto litRows = [this] {
        std::pair<int, int> rows{192, -1};
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 108; ++x) {
                if (at(x, y).r > 128) {
                    rows = {std::min(rows.first, y), std::max(rows.second, y)};
                }
            }
        }
        return rows;
    };
    draw();
    const auto [top, bottom] = litRows();
    ASSERT_LE(top, bottom) << "nothing drawn";
    EXPECT_GE(top, 86);
    EXPECT_LE(bottom, 106);

    label.setText("컬러볼");
    label.setFontSize(300.0F);
    draw();
    const auto tight = litRows();
    box.rect()->setSizeDelta({1080.0F, 800.0F});
    draw();
    const auto roomy = litRows();
    EXPECT_EQ(tight.second - tight.first, roomy.second - roomy.first);
}

TEST_F(SceneRendererTest, TextScalesWithItsRectangle) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.0F, 0.0F, 0.0F, 1.0F});
    GameObject& panel = testing::makeBox(*canvas_, "Panel", 0, 0, 1080, 1920);
    auto& label = testing::makeBox(panel, "Label", 0, 760, 1080, 400).addComponent<TextLabel>();
    label.setText("컬러볼");
    label.setFontSize(250.0F);
    label.setColor(Color::white());
    auto litWidth = [this] {
        int left = 108;
        int right = -1;
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 108; ++x) {
                if (at(x, y).r > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left + 1;
    };
    draw();
    const int full = litWidth();
    ASSERT_GT(full, 30);
    panel.rect()->setPivot({0.5F, 0.5F});
    panel.rect()->setAnchoredPosition({540.0F, 960.0F});
    panel.rect()->setLocalScale({0.5F, 0.5F});
    draw();
    EXPECT_NEAR(litWidth(), full / 2, 3);
}

TEST_F(SceneRendererTest, ParticlesAreDotsAroundTheEffectsPosition) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.0F, 0.0F, 0.0F, 1.0F});
    // An effect whose pivot sits at canvas (270, 1440): output pixel (27, 48).
    GameObject& burst = testing::makeBox(*canvas_, "Burst", 170, 1340, 200, 200);
    burst.rect()->setPivot({0.5F, 0.5F});
    burst.rect()->setAnchoredPosition({270.0F, 1440.0F});
    auto& effect = burst.addComponent<ParticleEffect>();
    effect.settings().speed = 0.0F;  // the dots stay where they are born
    effect.settings().lifetime = 10.0F;
    effect.settings().startSize = 120.0F;
    effect.settings().endSize = 120.0F;
    effect.settings().startColor = {1.0F, 0.0F, 0.0F, 1.0F};
    effect.settings().endColor = {1.0F, 0.0F, 0.0F, 1.0F};
    draw();
    ASSERT_TRUE(effect.isPlaying());
    EXPECT_GT(at(27, 48).r, 200);
    EXPECT_LT(at(27, 48 + 20).r, 30) << "nothing far below the effect";
    EXPECT_LT(at(81, 144).r, 30) << "nothing at the mirrored position";
}

TEST_F(SceneRendererTest, MaskedPicturesFillsAndParticlesShowOnlyInsideTheClip) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.4F, 0.4F, 0.4F, 1.0F});
    const Rgb grey{102, 102, 102};
    // The clip: canvas x 200 to 800, y 600 to 1300 (output x 20 to 80, y 62 to 132).
    GameObject& board = testing::makeBox(*canvas_, "Board", 200, 600, 600, 600);
    board.addComponent<RectMask>().setInsets({0, 0, 0, -100});
    // An opaque fill larger than the canvas: it must not hide what lies outside the clip.
    testing::makeBox(board, "Well", -200, -600, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.0F, 0.0F, 1.0F, 1.0F});
    // A picture half above the clip's top.
    testing::makeBox(board, "Ball", 100, 600, 200, 200)
        .addComponent<Image>()
        .setPicture(Picture::solid(8, 8, {1.0F, 0.0F, 0.0F, 1.0F}));
    // Dots at canvas (800, 700), on the clip's right edge.
    GameObject& burst = testing::makeBox(board, "Burst", 0, 0, 200, 200);
    burst.rect()->setPivot({0.5F, 0.5F});
    burst.rect()->setAnchoredPosition({600.0F, 100.0F});
    auto& effect = burst.addComponent<ParticleEffect>();
    effect.settings().speed = 0.0F;
    effect.settings().lifetime = 10.0F;
    effect.settings().startSize = 300.0F;
    effect.settings().endSize = 300.0F;
    effect.settings().startColor = {0.0F, 1.0F, 0.0F, 1.0F};
    effect.settings().endColor = {0.0F, 1.0F, 0.0F, 1.0F};
    testing::makeBox(*canvas_, "Marker", 0, 1800, 100, 120)
        .addComponent<Image>()
        .setColor(Color::white());
    draw();
    expectNear(at(50, 100), {0, 0, 255});  // the well inside the clip
    expectNear(at(10, 100), grey);         // and not beside it
    expectNear(at(50, 150), grey);
    expectNear(at(5, 5), {255, 255, 255});  // drawn above the mask, not cut
    expectNear(at(40, 66), {255, 0, 0});    // the ball's lower half, inside
    expectNear(at(40, 58), grey);           // its upper half, clipped
    expectNear(at(76, 122), {0, 255, 0});   // the dots inside the clip
    expectNear(at(84, 122), grey);          // beyond its right edge they are cut

    board.getComponent<RectMask>()->setEnabled(false);
    draw();
    expectNear(at(10, 100), {0, 0, 255});
    expectNear(at(40, 58), {255, 0, 0});
}

TEST_F(SceneRendererTest, AStretchedPictureLooksLikeItsFullPictureWhereverAMaskCutsIt) {
    testing::makeBox(*canvas_, "Back", 0, 0, 1080, 1920)
        .addComponent<Image>()
        .setColor({0.2F, 0.3F, 0.4F, 1.0F});
    // A translucent 9 x 7 picture, every stored pixel its own colour, stretched to 60 x 40 output
    // pixels; the clip (output x 30 to 73, y 91 to 122) cuts its middle and its right corners.
    std::vector<std::uint8_t> stored;
    for (int i = 0; i < 63; ++i) {
        stored.insert(stored.end(), {static_cast<std::uint8_t>(i * 4), 200,
                                     static_cast<std::uint8_t>(250 - i * 3),
                                     static_cast<std::uint8_t>(80 + i * 2)});
    }
    const auto stretched = std::make_shared<const Picture>(60, 40, 9, 7, stored, "card");
    GameObject& tray = testing::makeBox(*canvas_, "Tray", 300, 700, 430, 310);
    tray.addComponent<RectMask>();
    auto& card = testing::makeBox(tray, "Card", -150, -100, 600, 400).addComponent<Image>();
    card.setPicture(stretched);
    card.setColor({1.0F, 0.8F, 0.9F, 1.0F});
    draw();
    const std::vector<Uint32> sliced = pixels_;
    expectNear(at(20, 100), {51, 77, 102});  // outside the clip, the background

    card.setPicture(std::make_shared<const Picture>(60, 40, stretched->expanded(), "full"));
    renderer_->invalidate();
    draw();
    // The same colours, within the rounding by which SDL's stretching and plain copies blend
    // translucent pixels differently (up to 2 on this picture; the target's own alpha, which no
    // window shows, is not compared). A misplaced slice is off by far more.
    int worst = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        for (unsigned shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(static_cast<int>((sliced[i] >> shift) & 0xFFU) -
                                   static_cast<int>((pixels_[i] >> shift) & 0xFFU));
            if (d > worst) {
                worst = d;
                where = i;
            }
        }
    }
    EXPECT_LE(worst, 2) << "at output (" << where % 108 << ", " << where / 108 << ")";
}

// The canvas keeps its shape in a window of another shape, centred; the space beside it goes
// on with the canvas' outermost pixels, so a screen's background reaches the window's edges.
TEST_F(SceneRendererTest, LetterboxesAWiderOutputWithTheCanvasEdgesStretchedOverTheBars) {
    auto wide = OffscreenTarget::create(300, 192);
    ASSERT_TRUE(wide);
    SceneRenderer renderer(wide->renderer(), nullptr);
    testing::makeBox(*canvas_, "Top", 0, 960, 1080, 960)
        .addComponent<Image>()
        .setColor({1.0F, 0.0F, 0.0F, 1.0F});
    auto& bottom = testing::makeBox(*canvas_, "Bottom", 0, 0, 1080, 960).addComponent<Image>();
    bottom.setColor({0.0F, 0.0F, 1.0F, 1.0F});
    auto& middle = testing::makeBox(*canvas_, "Middle", 440, 900, 200, 120).addComponent<Image>();
    middle.setColor(Color::white());
    run_.load();
    run_.step();
    CanvasView view(1080.0F, 1920.0F);
    view.setOutput(300, 192, 300, 192);
    std::vector<Uint32> px(300 * 192);
    const auto drawAndRead = [&] {
        run_.step();
        renderer.draw(run_.scene(), view);
        ASSERT_EQ(SDL_RenderReadPixels(wide->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       px.data(), 300 * 4),
                  0);
    };
    const auto rgb = [&](int x, int y) {
        return px[static_cast<std::size_t>(y * 300 + x)] & 0xFFFFFFU;
    };
    drawAndRead();
    EXPECT_EQ(rgb(150, 96), 0xFFFFFFU);  // the canvas, centred
    EXPECT_EQ(rgb(150, 20), 0xFF0000U);
    for (const int x : {0, 10, 290, 299}) {
        EXPECT_EQ(rgb(x, 20), 0xFF0000U) << x;   // the bars go on with the top's red
        EXPECT_EQ(rgb(x, 170), 0x0000FFU) << x;  // and the bottom's blue
    }
    // A change in the middle leaves them; one at the canvas' edge redraws them.
    middle.setColor({0.0F, 1.0F, 0.0F, 1.0F});
    drawAndRead();
    EXPECT_EQ(rgb(150, 96), 0x00FF00U);
    EXPECT_EQ(rgb(10, 20), 0xFF0000U);
    bottom.setColor({0.0F, 1.0F, 0.0F, 1.0F});
    drawAndRead();
    EXPECT_EQ(rgb(10, 170), 0x00FF00U);
    EXPECT_EQ(rgb(290, 170), 0x00FF00U);
    EXPECT_EQ(rgb(10, 20), 0xFF0000U);
}

}  // namespace
}  // namespace engine::sdl
