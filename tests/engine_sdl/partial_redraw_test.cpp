// A renderer that redraws only what changed must leave, frame after frame, exactly what one
// that redraws everything leaves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/group_opacity.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/picture.hpp"
#include "engine/rect_mask.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/text_label.hpp"
#include "tests/engine_sdl/test_scene.hpp"

namespace engine::sdl {
namespace {

// A quarter of the 1080 x 1920 canvas in each direction, so 4 canvas units make one output pixel
// and positions often fall between pixels.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

// An opaque picture with a gradient, so that a misplaced copy shows.
PicturePtr gradient(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            // Red grows to the right, green downwards and blue along the diagonal, so a copy
            // shifted in either direction changes the colours.
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x + y) % 256);
            p[3] = 255;
        }
    }
    return std::make_shared<const Picture>(w, h, std::move(px), "gradient");
}

// A disc with a soft edge and a darker mark, translucent around it.
PicturePtr disc(int size) {
    // Starts as opaque white, which lets the image colour tint the disc; the loop then sets the
    // alpha and the dark mark.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size) * 4, 255);
    const float r = static_cast<float>(size) * 0.5F;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * size + x) * 4)];
            const float d = std::hypot(x + 0.5F - r, y + 0.5F - r);
            // Opaque up to one pixel from the rim, then fading. With size 96 the radius is 48, so
            // a pixel centre 47.5 away gets alpha 127 and one beyond 48 gets 0.
            p[3] = static_cast<std::uint8_t>(std::clamp(r - d, 0.0F, 1.0F) * 255.0F);
            // A band along the diagonal, under 12 pixels to either side for size 96. It changes
            // colour but not alpha, so the outline stays round.
            if (std::abs(x - y) < size / 8) {
                p[0] = p[1] = p[2] = 60;
            }
        }
    }
    return std::make_shared<const Picture>(size, size, std::move(px), "disc");
}

// A scene with the cases that make partial drawing hard: overlap, clipping, scaling, particles and
// a fading group. The raw pointers refer to objects in the scene held by `run`, so they are valid
// only as long as this struct.
struct Scene {
    HeadlessRunner run;
    std::vector<GameObject*> balls;
    GameObject* shrinking = nullptr;
    GameObject* well = nullptr;  // a mask that every other ball and the shrinking one are under
    GameObject* panel = nullptr;
    GroupOpacity* panelOpacity = nullptr;
    TextLabel* label = nullptr;
    ParticleEffect* effect = nullptr;

    Scene() {
        GameObject& canvas = testing::makeCanvas(run.scene());
        testing::makeBox(canvas, "Backdrop", 0, 0, 1080, 1920)
            .addComponent<Image>()
            .setPicture(gradient(135, 240));
        // One picture shared by the balls and the shrinking one, which differ in tint and size.
        const PicturePtr ball = disc(96);
        const Color colours[] = {{1, 0.3F, 0.3F, 1}, {0.3F, 0.8F, 0.4F, 1}, {0.3F, 0.6F, 1, 1}};
        // Its clip cuts through balls on every side and through the shrinking (scaled) ball.
        well = &testing::makeBox(canvas, "Well", 0, 0, 1080, 1920);
        well->addComponent<RectMask>().setInsets({100, 500, 120, 300});
        // A translucent stretched picture at its full size (250 x 150 output pixels), drawn in
        // slices that the clip cuts on its left.
        std::vector<std::uint8_t> tray;
        // The source has just 15 x 15 pixels while the picture claims a size of 250 x 150, so
        // drawing has to stretch it. Alpha 160 lets what lies beneath show through, which makes a
        // region drawn twice visible.
        for (int i = 0; i < 15 * 15; ++i) {
            tray.insert(tray.end(), {static_cast<std::uint8_t>(i), 120,
                                     static_cast<std::uint8_t>(255 - i), 160});
        }
        testing::makeBox(*well, "Tray", 40, 900, 1000, 600)
            .addComponent<Image>()
            .setPicture(std::make_shared<const Picture>(250, 150, 15, 15, std::move(tray), "tray"));
        // Six columns and five rows, spaced 160 and 170 units apart. Even balls sit on the canvas
        // and odd ones under the mask, so clipped and unclipped balls are neighbours.
        for (int i = 0; i < 30; ++i) {
            GameObject& b =
                testing::makeBox(i % 2 == 0 ? canvas : *well, "Ball", 60.0F + 160.0F * (i % 6),
                                 300.0F + 170.0F * static_cast<float>(i / 6), 110, 110);
            auto& image = b.addComponent<Image>();
            image.setPicture(ball);
            image.setColor(colours[i % 3]);
            balls.push_back(&b);
        }
        shrinking = &testing::makeBox(*well, "Shrinking", 800, 1500, 200, 200);
        // Scaling works around the pivot, so the ball shrinks towards its middle. The position is
        // then set to the centre of the 200-unit box: 800 + 100 and 1500 + 100.
        shrinking->rect()->setPivot({0.5F, 0.5F});
        shrinking->rect()->setAnchoredPosition({900, 1600});
        shrinking->addComponent<Image>().setPicture(ball);

        GameObject& burst = testing::makeBox(canvas, "Burst", 440, 860, 200, 200);
        effect = &burst.addComponent<ParticleEffect>();
        effect->settings().duration = 100.0F;
        // With a lifetime of 0.8 s this keeps about 24 particles alive once the effect is running,
        // so its area keeps changing.
        effect->settings().ratePerSecond = 30.0F;
        effect->settings().lifetime = 0.8F;
        effect->settings().startSize = 60.0F;

        panel = &testing::makeBox(canvas, "Panel", 0, 0, 1080, 1920);
        // Centred for the pop-in, which scales the whole panel about the middle of the canvas.
        panel->rect()->setPivot({0.5F, 0.5F});
        panel->rect()->setAnchoredPosition({540, 960});
        panelOpacity = &panel->addComponent<GroupOpacity>();
        // Covers the canvas at full scale, so showing or fading the panel changes pixels far from
        // the card.
        testing::makeBox(*panel, "Dim", 0, 0, 1080, 1920)
            .addComponent<Image>()
            .setColor({0, 0, 0, 0.5F});
        testing::makeBox(*panel, "Card", 240, 700, 600, 500)
            .addComponent<Image>()
            .setColor({0.95F, 0.9F, 0.8F, 1});
        label = &testing::makeBox(*panel, "Label", 240, 800, 600, 300).addComponent<TextLabel>();
        label->setFontSize(90.0F);
        label->setColor({0.2F, 0.1F, 0.1F, 1});
        // Hidden at first; change() shows it at frame 20.
        panel->setActive(false);
        run.load();
    }

    // One frame's worth of random changes: balls falling, vanishing, coming back and moving to
    // the top; the shrinking ball; the panel fading and popping in; the label's text.
    void change(std::mt19937& random, int frame) {
        // Draws from 0 to 99, so chance(15) is true for the 15 values from 0 to 14.
        auto chance = [&random](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(random) < percent;
        };
        for (GameObject* b : balls) {
            // On average 4 or 5 of the 30 balls move in a frame, which leaves large areas
            // unchanged.
            if (chance(15)) {
                LayoutRect& r = *b->rect();
                r.setAnchoredY(
                    r.anchoredPosition().y -
                    static_cast<float>(std::uniform_int_distribution<int>(1, 40)(random)));
            }
            if (chance(3)) {
                b->setActive(!b->activeSelf());
            }
            if (chance(2)) {
                b->setAsLastSibling();
            }
        }
        if (frame % 25 == 10) {
            // Moves the mask together with the balls and tray under it. Frame 10 gives 0, frame 35
            // gives 12 and frame 60 gives -12, which are steps of 3 output pixels.
            well->rect()->setAnchoredX(static_cast<float>(frame % 3) * 12.0F - 12.0F);
        }
        // Falls from 1 to about 0.13 over 40 frames, never reaching 0, then jumps back. The jump
        // needs a much larger area redrawn than the small steps do.
        const float s = 1.0F - static_cast<float>(frame % 40) / 45.0F;
        shrinking->rect()->setLocalScale({s, s});
        // True at frames 20, 80 and 140, so the panel appears, goes and appears again within the
        // 150 frames of the test.
        if (frame % 60 == 20) {
            panel->setActive(!panel->activeSelf());
        }
        if (panel->activeSelf()) {
            // At frame 20 t is 0, so the panel starts transparent at half scale. Alpha reaches 1
            // at frame 30, while the scale is 0.75 and goes on to 1 at frame 40.
            const float t = static_cast<float>(frame % 60 - 20) / 10.0F;
            panelOpacity->setAlpha(std::min(t, 1.0F));
            const float pop = std::min(0.5F + t * 0.25F, 1.0F);
            panel->rect()->setLocalScale({pop, pop});
            if (chance(30)) {
                // The number differs from frame to frame, so the label's contents and possibly its
                // width change while its box stays put.
                label->setText("점수 " + std::to_string(frame * 7));
            }
        }
    }
};

// A drawing surface with its own renderer and a copy of its last frame. Two of them can draw the
// same scene without sharing anything remembered between frames.
struct Output {
    // Declared before the renderer, which draws through it and so has to be destroyed first.
    std::unique_ptr<OffscreenTarget> target = OffscreenTarget::create(kWidth, kHeight);
    std::unique_ptr<SceneRenderer> renderer;
    std::vector<Uint32> pixels;

    explicit Output(const FontFile& font) {
        renderer = std::make_unique<SceneRenderer>(target->renderer(),
                                                   TextRenderer::create(target->renderer(), font));
    }
    SceneRenderer::Redrawn draw(const engine::Scene& scene) {
        const SceneRenderer::Redrawn redrawn = renderer->draw(scene, target->view());
        // Cleared before reading, so nothing of the previous frame can be left in the copy.
        pixels.assign(static_cast<std::size_t>(kWidth * kHeight), 0);
        // The null rectangle reads the whole output, not just the redrawn part, so stale pixels
        // elsewhere are caught too. The row length is 4 bytes for each ARGB pixel.
        SDL_RenderReadPixels(target->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             kWidth * 4);
        return redrawn;
    }
};

TEST(PartialRedraw, LeavesExactlyWhatAWholeRedrawLeaves) {
    const auto font = findKoreanFont();
    ASSERT_TRUE(font);
    Scene scene;
    Output partial(*font);
    Output whole(*font);
    // Partial drawing is on by default; the other output has to switch it off.
    ASSERT_TRUE(partial.renderer->partialRedraw());
    whole.renderer->setPartialRedraw(false);

    std::mt19937 random(12345);
    int partialFrames = 0;
    std::int64_t partialPixels = 0;
    std::vector<int> differing;
    constexpr int kFrames = 150;
    for (int frame = 0; frame < kFrames; ++frame) {
        // The scene changes and steps once, then both outputs draw that same state. A step between
        // the two draws would make them differ for reasons unrelated to redrawing.
        scene.change(random, frame);
        scene.run.step();
        const SceneRenderer::Redrawn p = partial.draw(scene.run.scene());
        const SceneRenderer::Redrawn w = whole.draw(scene.run.scene());
        ASSERT_TRUE(w.whole);
        if (!p.whole) {
            ++partialFrames;
            partialPixels += p.pixels;
        }
        // Compared exactly, without tolerance. Frames are collected instead of stopping at the
        // first, because the number that differ helps to tell a single slip from an error that
        // stays on screen.
        if (partial.pixels != whole.pixels) {
            differing.push_back(frame);
        }
    }
    // The message is built only on failure, when the list has a first element.
    EXPECT_TRUE(differing.empty())
        << differing.size() << " frames differ, the first is " << differing.front();
    // The comparison is only worth something when most frames were drawn in part.
    EXPECT_GT(partialFrames, kFrames / 2);
    // On average a partial frame must touch less than half of the 129600 output pixels, so
    // redrawing nearly everything does not pass as partial.
    EXPECT_LT(partialPixels, static_cast<std::int64_t>(partialFrames) * kWidth * kHeight / 2);
}

TEST(PartialRedraw, RedrawsWhatChangedOrEverythingWhenTheOutputWasLost) {
    Scene scene;
    // Particles would change the picture at each step and spoil the check for a frame with nothing
    // to redraw.
    scene.effect->gameObject()->setActive(false);
    auto target = OffscreenTarget::create(kWidth, kHeight);
    // Works without a text renderer here, as the label's panel stays hidden.
    SceneRenderer renderer(target->renderer(), nullptr);
    scene.run.step();
    EXPECT_TRUE(renderer.draw(scene.run.scene(), target->view()).whole) << "the first frame";

    scene.run.step();
    const SceneRenderer::Redrawn still = renderer.draw(scene.run.scene(), target->view());
    EXPECT_FALSE(still.whole);
    // A step that alters nothing visible must cost no pixels at all.
    EXPECT_EQ(still.pixels, 0) << "the shrinking ball has not moved yet";

    scene.balls[0]->rect()->setAnchoredY(280.0F);
    scene.run.step();
    const SceneRenderer::Redrawn moved = renderer.draw(scene.run.scene(), target->view());
    EXPECT_FALSE(moved.whole);
    EXPECT_GT(moved.pixels, 0);
    // The limit is 6480 pixels. A ball is about 28 output pixels wide, so its old and new places
    // together stay far below that.
    EXPECT_LT(moved.pixels, kWidth * kHeight / 20);

    // Nothing in the scene has changed since the last draw, so a whole redraw can come only from
    // this call.
    renderer.invalidate();
    EXPECT_TRUE(renderer.draw(scene.run.scene(), target->view()).whole);

    // The same canvas at half the output size. Positions kept from earlier frames no longer match
    // the pixels, so a partial redraw would be wrong.
    CanvasView smaller(1080.0F, 1920.0F);
    smaller.setOutput(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(renderer.draw(scene.run.scene(), smaller).whole) << "another output size";
}

}  // namespace
}  // namespace engine::sdl
