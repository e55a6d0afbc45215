/*
 * Checks what the widgets contribute to the draw list and how a few of them behave over time.
 * Tests build a tree under a canvas, load the scene, then collect the list and compare its items:
 * order, rectangles, colours, clips and scale. The canvas is 1080 x 1920 with y pointing up, so a
 * centred 100 x 100 child lies at (490, 910). Changes made after loading appear when the list is
 * collected again, without stepping a frame; frames matter only for the change counter and the
 * particle effect.
 */
#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/draw_list.hpp"
#include "engine/group_opacity.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/text_label.hpp"
#include "engine/visual_changes.hpp"

namespace {

using engine::DrawItem;

struct DrawFixture : testing::Test {
    engine::HeadlessRunner run;
    engine::GameObject* canvas = nullptr;
    std::vector<DrawItem> items;

    // Makes the root stretch over the full canvas by anchoring it to both corners with no size of
    // its own. load() is left to the tests, which add their widgets first.
    void SetUp() override {
        canvas = &run.scene().createRoot("Canvas");
        auto& rect = canvas->addComponent<engine::LayoutRect>();
        rect.setAnchors({0, 0}, {1, 1});
        rect.setSizeDelta({0, 0});
        canvas->addComponent<engine::Canvas>();
    }
    // Replaces the previous contents of items, so references or indices from an earlier collection
    // must not be kept.
    void collect() { engine::collectDrawList(run.scene(), items); }
};

TEST_F(DrawFixture, DrawListHoldsVisibleWidgetsInTreeOrderWithTintAndGroupOpacity) {
    auto& panel = canvas->createChild("Panel");
    panel.addComponent<engine::LayoutRect>();
    panel.addComponent<engine::GroupOpacity>().setAlpha(0.5f);
    auto& back = panel.addComponent<engine::Image>();
    back.setColor({1, 0, 0, 1});
    auto& label = panel.createChild("Label");
    label.addComponent<engine::LayoutRect>();
    label.addComponent<engine::TextLabel>().setText("점수\n120");
    auto& ball = panel.createChild("Ball");
    ball.addComponent<engine::LayoutRect>();
    auto picture = engine::Picture::solid(2, 2, {0, 0, 1, 1}, "blue");
    ball.addComponent<engine::Image>().setPicture(picture);
    auto& button = ball.addComponent<engine::Button>();
    // The button tints the image given here, not the whole object.
    button.setTargetImage(ball.getComponent<engine::Image>());
    button.setInteractable(false);
    auto& hidden = panel.createChild("Hidden");
    hidden.addComponent<engine::LayoutRect>();
    hidden.addComponent<engine::Image>().setEnabled(false);
    run.load();

    collect();
    // The fourth widget, the disabled image, leaves no item at all.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Image);
    EXPECT_EQ(items[0].picture, nullptr);
    EXPECT_EQ(items[0].color, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(items[0].rect, (engine::Rect{490, 910, 100, 100}));
    EXPECT_EQ(items[1].kind, DrawItem::Kind::Text);
    EXPECT_EQ(items[1].opacity, 0.5f);
    EXPECT_EQ(items[2].picture, picture.get());
    EXPECT_FLOAT_EQ(items[2].color.r, 0.78f);  // the non-interactable button's tint
    // Two halves multiplied: 0.5 from the panel's group opacity and 0.5 from the disabled tint.
    EXPECT_FLOAT_EQ(items[2].color.a, 0.25f);

    canvas->getComponent<engine::Canvas>()->setEnabled(false);
    collect();
    EXPECT_TRUE(items.empty());
}

TEST_F(DrawFixture, MaskClipsItsSubtreeNestedMasksOverlapAndADisabledOneClipsNothing) {
    // A 400 x 400 panel at (340, 760), clipped 50 in from the left and 100 out at the top.
    auto& panel = canvas->createChild("Panel");
    panel.addComponent<engine::LayoutRect>().setSizeDelta({400, 400});
    auto& mask = panel.addComponent<engine::RectMask>();
    // The first inset is the left and the last the top; a negative one moves that edge outwards.
    // From (340, 760) with size 400 x 400 this gives x = 390, width 350 and height 500.
    mask.setInsets({50, 0, 0, -100});
    panel.addComponent<engine::Image>();
    auto& ball = panel.createChild("Ball");
    // Its rectangle runs from y = 1160 to 1260, wholly above the panel but exactly inside the
    // strip that the negative inset adds.
    ball.addComponent<engine::LayoutRect>().setAnchoredPosition({0, 250});
    ball.addComponent<engine::Image>();
    auto& inner = panel.createChild("Inner");
    inner.addComponent<engine::LayoutRect>().setSizeDelta({100, 100});
    inner.addComponent<engine::RectMask>().setInsets({-300, 0, 0, 0});
    inner.createChild("Dot").addComponent<engine::LayoutRect>();
    inner.child(0)->addComponent<engine::Image>();
    canvas->createChild("Outside").addComponent<engine::LayoutRect>();
    canvas->child(1)->addComponent<engine::Image>();
    run.load();

    const engine::Rect clip{390, 760, 350, 500};
    EXPECT_EQ(mask.clipRect(), clip);
    collect();
    ASSERT_EQ(items.size(), 4u);
    for (std::size_t i : {0u, 1u}) {  // the panel's own image and the ball
        EXPECT_TRUE(items[i].clipped);
        EXPECT_EQ(items[i].clip, clip);
    }
    EXPECT_EQ(items[1].rect, (engine::Rect{490, 1160, 100, 100}));  // in the raised top
    // The inner mask reaches out 300 to the left, but the outer one still holds.
    EXPECT_EQ(items[2].clip, (engine::Rect{390, 910, 200, 100}));
    EXPECT_FALSE(items[3].clipped);

    // Scaled with its panel, the clip keeps its insets in the panel's units.
    panel.rect()->setLocalScale({0.5f, 0.5f});
    // The panel shrinks about its centre to 200 x 200 at (440, 860). The insets halve with it: 25
    // in from the left gives x = 465 and width 175, and 50 out at the top gives height 250.
    EXPECT_EQ(mask.clipRect(), (engine::Rect{465, 860, 175, 250}));
    panel.rect()->setLocalScale({1, 1});

    mask.setInsets({0, 0, 400, 0});  // nothing left to show
    collect();
    // Widgets under an empty clip are left out of the list, not passed on with nothing to draw;
    // only the image outside the panel remains.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].clipped);

    mask.setEnabled(false);
    collect();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_FALSE(items[0].clipped);
    // With the outer mask off, the inner one applies at its full reach of 400.
    EXPECT_EQ(items[2].clip, (engine::Rect{190, 910, 400, 100}));
}

TEST_F(DrawFixture, VisualChangeCounterMovesOnlyWhenSomethingDrawnMayChange) {
    auto& image = canvas->createChild("Image").addComponent<engine::Image>();
    run.load();
    // Loading and the first frame may move the counter themselves, so the idle value is taken
    // after them. Only comparisons with an earlier reading are used, not absolute numbers.
    run.step();
    const auto idle = engine::visualChangeCount();
    run.step(5);
    EXPECT_EQ(engine::visualChangeCount(), idle);
    image.setColor({0, 1, 0, 1});
    EXPECT_GT(engine::visualChangeCount(), idle);
    const auto afterColour = engine::visualChangeCount();
    image.gameObject()->setActive(false);
    EXPECT_GT(engine::visualChangeCount(), afterColour);
}

TEST_F(DrawFixture, ParticleEffectPlaysForItsDurationThenSwitchesItsObjectOff) {
    auto& object = canvas->createChild("Effect");
    object.addComponent<engine::LayoutRect>().setAnchoredPosition({100, 0});
    auto& effect = object.addComponent<engine::ParticleEffect>();
    // Set before load(), so that bringing the scene up does not start the effect.
    effect.setPlayOnEnable(false);
    effect.setDuration(0.2f);
    effect.settings().lifetime = 0.1f;
    effect.settings().ratePerSecond = 60.0f;
    effect.setStopAction(engine::StopAction::Disable);
    run.load();
    run.step();
    EXPECT_FALSE(effect.isPlaying());

    effect.play();
    EXPECT_TRUE(effect.isPlaying());
    // All particles for the run exist as soon as it starts: 0.2 s at 60 per second makes 12.
    EXPECT_EQ(effect.particles().size(), 12u);
    EXPECT_EQ(effect.origin(), (engine::Vec2{640, 960}));
    run.step(3);
    collect();
    // The whole effect is one item, however many particles it holds.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Particles);
    // Now 13 frames, about 0.43 s, after play(). That is past the duration plus one particle
    // lifetime, 0.3 s, so the last particle is gone and the stop action has run.
    run.step(10);
    EXPECT_FALSE(effect.isPlaying());
    EXPECT_FALSE(object.activeSelf());

    // Played on enable when so set, as a pooled effect switched on again; stop() is immediate.
    effect.setPlayOnEnable(true);
    // The stop action switched the object off; switching it on again restarts the effect at once,
    // before any step.
    object.setActive(true);
    EXPECT_TRUE(effect.isPlaying());
    effect.stop();
    EXPECT_FALSE(effect.isPlaying());
    EXPECT_TRUE(effect.particles().empty());
    run.step(20);
    EXPECT_TRUE(object.activeSelf());  // a stopped effect does not run its stop action
}

TEST_F(DrawFixture, AHeldButtonIsDrawnDarkerAndSmallerAboutItsCentreWithItsChildren) {
    auto& object = canvas->createChild("Button");
    object.addComponent<engine::LayoutRect>().setSizeDelta({200, 100});
    auto& image = object.addComponent<engine::Image>();
    // A green of 0.5 shows that the tint multiplies the image's colour; on white, replacing the
    // colour would look the same.
    image.setColor({1.0f, 0.5f, 1.0f, 1.0f});
    auto& button = object.addComponent<engine::Button>();
    button.setTargetImage(&image);
    auto& caption = object.createChild("Label");
    auto& captionRect = caption.addComponent<engine::LayoutRect>();
    captionRect.setSizeDelta({100, 50});
    // The offset of 40 matters: a caption centred on the button would shrink the same way about
    // either centre.
    captionRect.setAnchoredPosition({40, 0});
    caption.addComponent<engine::TextLabel>().setText("OK");
    run.load();

    collect();
    ASSERT_EQ(items.size(), 2U);
    const engine::Rect idleImage = items[0].rect;
    const engine::Rect idleText = items[1].rect;
    EXPECT_EQ(items[0].color, image.color());

    button.setPressed(true);
    collect();
    ASSERT_EQ(items.size(), 2U);
    const float s = button.pressedScale();
    // Guards the checks below, which would hold trivially for a scale of 1.
    EXPECT_LT(s, 1.0f);
    EXPECT_EQ(items[0].color, image.color() * button.pressedTint());
    EXPECT_FLOAT_EQ(items[0].rect.w, idleImage.w * s);
    EXPECT_FLOAT_EQ(items[0].rect.center().x, idleImage.center().x);
    EXPECT_FLOAT_EQ(items[0].rect.center().y, idleImage.center().y);
    // The caption shrinks towards the button's centre, not its own.
    EXPECT_FLOAT_EQ(items[1].rect.center().x, 540 + 40 * s);
    EXPECT_FLOAT_EQ(items[1].rect.h, idleText.h * s);
    // Text carries the scale separately, besides its smaller rectangle, so its glyphs can shrink
    // too.
    EXPECT_FLOAT_EQ(items[1].scale, s);

    // Not interactable: the disabled tint wins and nothing shrinks.
    button.setInteractable(false);
    collect();
    EXPECT_EQ(items[0].color, image.color() * button.disabledTint());
    EXPECT_FLOAT_EQ(items[0].rect.w, idleImage.w);
}

TEST(Picture, SolidPictureHasItsPixelsAndMismatchedBufferIsRefused) {
    auto p = engine::Picture::solid(3, 2, {1, 0, 0, 1}, "red");
    EXPECT_EQ(p->width(), 3);
    // Four bytes for each of the 3 x 2 pixels. Bytes 4 and 5 are therefore the red and green of
    // the second pixel.
    EXPECT_EQ(p->pixels().size(), 24u);
    EXPECT_EQ(p->pixels()[4], 255);
    EXPECT_EQ(p->pixels()[5], 0);
    EXPECT_EQ(p->name(), "red");
    // A 2 x 2 picture needs 16 bytes; one too few must throw.
    EXPECT_THROW(engine::Picture(2, 2, std::vector<std::uint8_t>(15)), std::invalid_argument);
}

}  // namespace
