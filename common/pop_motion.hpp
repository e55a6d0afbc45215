#pragma once

#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"

namespace engine {
class GroupOpacity;
class LayoutRect;
}  // namespace engine

// A short opening motion counted in frames: the rectangle grows from a little smaller to its
// resting scale, easing out, while its group fades from clear to opaque. The first step is taken
// at once, the last `frames - 1` frames later. Either handle may be empty.
namespace pop_motion {

inline constexpr int kFrames = 6;
// Where the growth starts, as a fraction of the resting scale.
inline constexpr float kStartScale = 0.85f;

// The scale and opacity of step `step` (1 to frames).
float scaleAt(int step, int frames);
float alphaAt(int step, int frames);

// Sets step `step` of the motion on the rectangle and the group (either may be null).
void apply(engine::LayoutRect* rect, engine::GroupOpacity* group, engine::Vec2 restScale, int step,
           int frames);

engine::Task PopUp(engine::Handle<engine::LayoutRect> rect,
                   engine::Handle<engine::GroupOpacity> group, engine::Vec2 restScale,
                   int frames = kFrames);

}  // namespace pop_motion
