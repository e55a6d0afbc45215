#pragma once

#include "assets/color.hpp"
#include "assets/image.hpp"

namespace assets {

// White rounded rectangle, to be tinted: panels, dialogs and buttons. Its corners are `radius`
// pixels, so it can be stretched as a nine-slice with that margin.
RgbaImage makeRoundedRect(int width, int height, float radius);

// The soft shadow of a rounded rectangle: black with falling opacity, `blur` pixels wider than
// the rectangle on every side (the picture is width + 2 * blur by height + 2 * blur).
RgbaImage makeShadow(int width, int height, float radius, float blur);

// A white disc: round icon buttons and switch tracks' ends.
RgbaImage makeDisc(int size);

// A white disc with a soft shadow below it: the knob of a switch.
RgbaImage makeKnob(int size);

// White, opaque in the middle and fading smoothly to nothing at the edge: particles and glows.
RgbaImage makeSoftCircle(int size);

// A four-pointed white sparkle with a soft glow.
RgbaImage makeSparkle(int size);

// A thin white ring with soft edges, for a burst that grows and fades.
RgbaImage makeRingParticle(int size);

// A white ring just inside the picture's edge with a soft glow on both sides: the outline of a
// ball in a previewed group, and the glow around an armed item.
RgbaImage makeHighlightRing(int size);

// The screen background: a vertical gradient from `top` to `bottom` with a few faint, large
// blurred lights, always the same.
RgbaImage makeBackground(int width, int height, Color top, Color bottom);

}  // namespace assets
