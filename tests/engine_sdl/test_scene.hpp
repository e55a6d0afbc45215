#pragma once

#include <string>

#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"

namespace engine::sdl::testing {

// A root "Canvas" that fills the canvas and routes taps.
inline GameObject& makeCanvas(Scene& scene) {
    GameObject& canvas = scene.createRoot("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<PointerHitTester>();
    auto& rect = canvas.addComponent<LayoutRect>();
    rect.setAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
    rect.setSizeDelta({0.0F, 0.0F});
    return canvas;
}

// A child whose rectangle has its lower-left corner at (x, y) on the canvas (y up), w by h.
inline GameObject& makeBox(GameObject& parent, const std::string& name, float x, float y, float w,
                           float h) {
    GameObject& object = parent.createChild(name);
    auto& rect = object.addComponent<LayoutRect>();
    rect.setAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
    rect.setPivot({0.0F, 0.0F});
    rect.setSizeDelta({w, h});
    rect.setAnchoredPosition({x, y});
    return object;
}

}  // namespace engine::sdl::testing
