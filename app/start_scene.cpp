/*
 * Builds the title screen as a tree of objects under one root canvas that stretches over its
 * parent. The small helpers each attach one component to an object and set it up, and the scene
 * function combines them: a rectangle first, then the text or picture shown in it. The pictures
 * are computed here or by the asset code as raw pixels and wrapped for the engine. After the
 * build, the component on the canvas is what reacts to the back key.
 */
#include "app/start_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.hpp"
#include "engine/canvas.hpp"
#include "engine/component.hpp"
#include "engine/image.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/picture.hpp"
#include "engine/scene.hpp"
#include "engine/text_label.hpp"
#include "scene/assets/balls.hpp"
#include "scene/assets/palette.hpp"

namespace app {
namespace {

using engine::Color;
using engine::Vec2;

// A vertical gradient, top colour first; stretched over the canvas it stays smooth.
engine::PicturePtr gradient(Color top, Color bottom, int height) {
    std::vector<std::uint8_t> px;
    px.reserve(static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes the last row exactly the bottom colour: with 256 rows, row
        // 0 gives t = 0 and row 255 gives t = 1. The height must therefore be at least 2.
        const float t = static_cast<float>(y) / static_cast<float>(height - 1);
        for (float c : {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                        top.b + (bottom.b - top.b) * t, 1.0F}) {
            // The clamp keeps the scaled value within 0 to 255 before the narrowing cast, and
            // lround takes the nearest step, so 0.5 becomes 128.
            px.push_back(static_cast<std::uint8_t>(std::lround(engine::clamp01(c) * 255.0F)));
        }
    }
    return std::make_shared<const engine::Picture>(1, height, std::move(px), "background");
}

// Both arguments are taken by value so that the pixel buffer and the name can be moved on from a
// temporary.
engine::PicturePtr picture(assets::RgbaImage image, std::string name) {
    return std::make_shared<const engine::Picture>(image.width, image.height,
                                                   std::move(image.pixels), std::move(name));
}

// The assets and the engine have separate colour types, so the channels are carried over one by
// one.
Color color(assets::Color c) {
    return {c.r, c.g, c.b, c.a};
}

// The back key quits from this screen, as it will from the menu.
class BackKeyQuits : public engine::Component {
  protected:
    void update() override {
        if (engine::Input::keyDown(engine::Key::Escape)) {
            engine::Application::quit();
        }
    }
};

// Anchors on opposite corners with no size delta and no offset tie the rectangle to its parent's
// edges, whatever the parent's size.
engine::LayoutRect& stretch(engine::GameObject& object) {
    auto& rect = object.addComponent<engine::LayoutRect>();
    rect.setAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
    rect.setSizeDelta({0.0F, 0.0F});
    rect.setAnchoredPosition({0.0F, 0.0F});
    return rect;
}

// A rectangle of `size` centred at `position`, anchored at a fraction of the parent's height.
engine::LayoutRect& place(engine::GameObject& object, float anchorY, Vec2 position, Vec2 size) {
    auto& rect = object.addComponent<engine::LayoutRect>();
    // Both anchors are the same point, so the size delta is the whole size and does not grow with
    // the parent.
    rect.setAnchors({0.5F, anchorY}, {0.5F, anchorY});
    rect.setSizeDelta(size);
    rect.setAnchoredPosition(position);
    return rect;
}

// Sets only the text and its look. The box it is centred in comes from the rectangle, which the
// callers add first with place().
engine::TextLabel& label(engine::GameObject& object, const char* text, float size, Color color) {
    auto& l = object.addComponent<engine::TextLabel>();
    l.setText(text);
    l.setFontSize(size);
    l.setColor(color);
    l.setAlignment(engine::HAlign::Center, engine::VAlign::Middle);
    return l;
}

}  // namespace

void buildStartScene(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createRoot("Canvas");
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::PointerHitTester>();
    stretch(canvas);
    canvas.addComponent<BackKeyQuits>();

    engine::GameObject& background = canvas.createChild("Background");
    stretch(background);
    background.addComponent<engine::Image>().setPicture(gradient(
        color(assets::palette::kBackgroundTop), color(assets::palette::kBackgroundBottom), 256));

    engine::GameObject& title = canvas.createChild("Title");
    // The title covers 140 to 380 from the parent's middle and the subtitle 40 to 140, so the two
    // boxes meet without overlapping. Check both when changing either.
    place(title, 0.5F, {0.0F, 260.0F}, {1000.0F, 240.0F});
    label(title, "컬러볼", 180.0F, color(assets::palette::kTextOnBackground));

    engine::GameObject& line = canvas.createChild("Subtitle");
    place(line, 0.5F, {0.0F, 90.0F}, {960.0F, 100.0F});
    label(line, "같은 색 공을 눌러 터뜨려 보세요", 50.0F,
          color(assets::palette::kTextMutedOnBackground));

    // The six balls of the board, as a promise of what comes.
    engine::GameObject& row = canvas.createChild("Balls");
    // One slot of 120 for each ball makes the row 720 wide.
    place(row, 0.5F, {0.0F, -120.0F}, {6 * 120.0F, 120.0F});
    for (int i = 0; i < 6; ++i) {
        engine::GameObject& b = row.createChild("Ball" + std::to_string(i));
        auto& rect = b.addComponent<engine::LayoutRect>();
        rect.setAnchors({0.0F, 0.5F}, {0.0F, 0.5F});
        rect.setSizeDelta({100.0F, 100.0F});
        // Measured from the row's left edge to the middle of slot i: 60 for the first ball, 660
        // for the sixth. Balls 100 wide in slots of 120 leave gaps of 20.
        rect.setAnchoredPosition({60.0F + 120.0F * static_cast<float>(i), 0.0F});
        // The index doubles as the colour number, so it must stay within 0 to 5; beyond that the
        // picture would be empty.
        b.addComponent<engine::Image>().setPicture(
            picture(assets::makeBallPicture(i, 100), "ball" + std::to_string(i)));
    }

    engine::GameObject& hint = canvas.createChild("Hint");
    // Anchored at 0 rather than at the middle, so the hint keeps its distance from the parent's
    // edge when the height changes.
    place(hint, 0.0F, {0.0F, 140.0F}, {960.0F, 80.0F});
    label(hint, "Esc 키를 누르면 끝납니다", 36.0F, color(assets::palette::kTextMutedOnBackground));
}

}  // namespace app
