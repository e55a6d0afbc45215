#pragma once

#include "engine/math.hpp"

namespace engine {

class Scene;
class ScrollList;
class Selectable;

// The widget a tap at `canvasPosition` reaches: walking the drawn objects from the top (last in
// tree order) down, the first one under the pointer that is either
// - an interactable, enabled Selectable on an active object whose tap path is open, which
//   receives the tap, or
// - an enabled Image with blocksTaps, which swallows it (nullptr).
// The tap path of an object is open when every canvas above it is enabled, the hit-tester of its
// nearest canvas that has one is enabled, and no enclosing GroupOpacity has interactable off.
// Below a RectMask, only the part of a widget inside the mask's clip can be hit.
Selectable* findTapTarget(const Scene& scene, Vec2 canvasPosition);

// The scroll list a press or a wheel turn at `canvasPosition` moves: walking down from the top as
// for taps, the first enabled ScrollList under the pointer on an open tap path, unless an enabled
// Image with blocksTaps lies above it (nullptr). Buttons do not stop it: a drag that starts on a
// row's button still scrolls the list around it.
ScrollList* findScrollTarget(const Scene& scene, Vec2 canvasPosition);

}  // namespace engine
