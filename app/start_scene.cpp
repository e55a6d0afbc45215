#include "app/start_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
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

namespace app {
namespace {

using engine::Color;
using engine::Vec2;

// A vertical gradient, top colour first; stretched over the canvas it stays smooth.
engine::PicturePtr gradient(Color top, Color bottom, int height) {
    std::vector<std::uint8_t> px;
    px.reserve(static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height - 1);
        for (float c : {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                        top.b + (bottom.b - top.b) * t, 1.0F}) {
            px.push_back(static_cast<std::uint8_t>(std::lround(engine::clamp01(c) * 255.0F)));
        }
    }
    return std::make_shared<const engine::Picture>(1, height, std::move(px), "background");
}

// A white ball with a soft highlight and an antialiased rim, to be tinted.
engine::PicturePtr ball(int size) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size) * 4);
    const float r = static_cast<float>(size) * 0.5F;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5F - r;
            const float dy = static_cast<float>(y) + 0.5F - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float edge = std::clamp(r - d, 0.0F, 1.0F);
            const float hx = dx + r * 0.3F;
            const float hy = dy + r * 0.35F;
            const float highlight =
                std::clamp(1.0F - std::sqrt(hx * hx + hy * hy) / (r * 0.55F), 0.0F, 1.0F);
            const float shade = 0.78F + 0.22F * (1.0F - d / r) + 0.35F * highlight;
            const auto v = static_cast<std::uint8_t>(std::lround(std::min(shade, 1.0F) * 255.0F));
            std::uint8_t* p = &px[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = v;
            p[3] = static_cast<std::uint8_t>(std::lround(edge * 255.0F));
        }
    }
    return std::make_shared<const engine::Picture>(size, size, std::move(px), "ball");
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
    rect.setAnchors({0.5F, anchorY}, {0.5F, anchorY});
    rect.setSizeDelta(size);
    rect.setAnchoredPosition(position);
    return rect;
}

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
    background.addComponent<engine::Image>().setPicture(
        gradient({0.16F, 0.20F, 0.42F, 1.0F}, {0.07F, 0.08F, 0.18F, 1.0F}, 256));

    engine::GameObject& title = canvas.createChild("Title");
    place(title, 0.5F, {0.0F, 260.0F}, {1000.0F, 240.0F});
    label(title, "컬러볼", 180.0F, Color::white());

    engine::GameObject& line = canvas.createChild("Subtitle");
    place(line, 0.5F, {0.0F, 90.0F}, {960.0F, 100.0F});
    label(line, "같은 색 공을 눌러 터뜨려 보세요", 50.0F, {0.84F, 0.88F, 1.0F, 1.0F});

    // Six balls in the colours of the board, as a promise of what comes.
    const Color colours[] = {{0.93F, 0.30F, 0.33F, 1.0F}, {0.98F, 0.70F, 0.20F, 1.0F},
                             {0.35F, 0.78F, 0.40F, 1.0F}, {0.25F, 0.62F, 0.95F, 1.0F},
                             {0.62F, 0.42F, 0.90F, 1.0F}, {0.95F, 0.52F, 0.78F, 1.0F}};
    const engine::PicturePtr picture = ball(96);
    engine::GameObject& row = canvas.createChild("Balls");
    place(row, 0.5F, {0.0F, -120.0F}, {6 * 120.0F, 120.0F});
    for (int i = 0; i < 6; ++i) {
        engine::GameObject& b = row.createChild("Ball" + std::to_string(i));
        auto& rect = b.addComponent<engine::LayoutRect>();
        rect.setAnchors({0.0F, 0.5F}, {0.0F, 0.5F});
        rect.setSizeDelta({96.0F, 96.0F});
        rect.setAnchoredPosition({60.0F + 120.0F * static_cast<float>(i), 0.0F});
        auto& image = b.addComponent<engine::Image>();
        image.setPicture(picture);
        image.setColor(colours[i]);
    }

    engine::GameObject& hint = canvas.createChild("Hint");
    place(hint, 0.0F, {0.0F, 140.0F}, {960.0F, 80.0F});
    label(hint, "Esc 키를 누르면 끝납니다", 36.0F, {0.70F, 0.74F, 0.88F, 1.0F});
}

}  // namespace app
