#include "assets/palette.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"

namespace game_scene {

namespace palette = assets::palette;
using engine::Vec2;

engine::GameObject& buildHouseAdCard(const ScreenContext& ctx, engine::Scene& scene) {
    // A canvas of its own, full screen and opaque: while it shows, the game's canvas is neither
    // drawn nor tapped (the card hides it), so a frame costs only what the card draws.
    engine::GameObject& root = addRootCanvas(scene, "HouseAd");
    addImage(root, ctx.art.background(), engine::Color::white()).setBlocksTaps(true);

    const float frameHeight = ctx.canvas.y / ctx.scale;
    engine::GameObject& frame = addNode(root, "Frame", centered({}, {1080.0f, frameHeight}));
    const float extra = frameHeight - 1920.0f;

    // The mark every advertisement carries.
    const Vec2 tag{150.0f, 70.0f};
    engine::GameObject& mark = addNode(
        frame, "Tag", Place{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {40.0f, -60.0f}, tag});
    addImage(mark, ctx.art.roundedRect(tag, tag.y / 2.0f), toEngine(palette::kIconButton));
    addText(mark, TextKey::AdMark, {36.0f, palette::kTextOnBackground});
    addIconButton(
        ctx.art, frame, "Close",
        Place{{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-36.0f, -36.0f}, {130.0f, 130.0f}},
        assets::Icon::Close, palette::kIconButton, palette::kIcon);

    // Filled with the advertisement being shown.
    addLabel(frame, "Title", topCentered(240.0f + extra * 0.3f, {1000.0f, 120.0f}), "",
             {74.0f, palette::kTextOnBackground});
    engine::GameObject& picture =
        addNode(frame, "Picture", topCentered(420.0f + extra * 0.4f, {720.0f, 720.0f}));
    addImage(picture, nullptr, engine::Color::white());
    addLabel(frame, "Text", topCentered(1190.0f + extra * 0.5f, {1000.0f, 200.0f}), "",
             {44.0f, palette::kTextMutedOnBackground});
    addLabel(frame, "Countdown", bottomCentered(150.0f, {1000.0f, 90.0f}), "",
             {52.0f, palette::kGold});

    scaleDesign(frame, ctx.scale);
    root.setActive(false);
    return root;
}

}  // namespace game_scene
