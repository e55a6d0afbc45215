/*
 * Each step's scale and opacity depend only on the step number and frame count; the coroutine
 * writes one step per frame.
 */
#include "common/pop_motion.hpp"

#include <algorithm>

#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"

namespace pop_motion {

float scaleAt(int step, int frames) {
    const float t = std::clamp(static_cast<float>(step) / static_cast<float>(frames), 0.0f, 1.0f);
    // Quadratic ease-out: half way, t = 0.5 gives 0.75, so the scale is already 0.85 + 0.15 * 0.75
    // = 0.9625.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    return kStartScale + (1.0f - kStartScale) * eased;
}

float alphaAt(int step, int frames) {
    return std::clamp(static_cast<float>(step) / static_cast<float>(frames), 0.0f, 1.0f);
}

void apply(engine::LayoutRect* rect, engine::GroupOpacity* group, engine::Vec2 restScale, int step,
           int frames) {
    if (rect != nullptr) {
        rect->setLocalScale(restScale * scaleAt(step, frames));
    }
    if (group != nullptr) {
        group->setAlpha(alphaAt(step, frames));
    }
}

engine::Task PopUp(engine::Handle<engine::LayoutRect> rect,
                   engine::Handle<engine::GroupOpacity> group, engine::Vec2 restScale, int frames) {
    for (int step = 1; step <= frames; ++step) {
        // The handles are read afresh each step, so a component destroyed between frames is
        // skipped.
        apply(rect.get(), group.get(), restScale, step, frames);
        if (step < frames) {
            co_await engine::nextFrame();
        }
    }
}

}  // namespace pop_motion
