/*
 * Draws the interface's pictures in code. Each maker returns an empty image for a size of zero or
 * less; otherwise it creates a Canvas, fills it layer by layer and converts it with toImage. A
 * layer pairs a box with a signed distance function, which gives the outline, and a paint, which
 * gives the colour; an optional last argument softens the edge. Layers are filled from back to
 * front, so a shadow or glow has to come before the shape it belongs to.
 */
#include "assets/surfaces.hpp"

#include <algorithm>
#include <array>

#include "assets/canvas.hpp"
#include "assets/sdf.hpp"

namespace assets {
namespace {

Box whole(int w, int h) {
    return Box{0.f, 0.f, static_cast<float>(w), static_cast<float>(h)};
}

Vec2 middle(int w, int h) {
    return {static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
}

const Color kWhite = rgb(0xFFFFFF);

// A shape that covers every pixel it is given: the paint alone decides what shows.
constexpr auto kEverywhere = [](Vec2) { return -1e6f; };

}  // namespace

RgbaImage makeRoundedRect(int width, int height, float radius) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    Canvas canvas(width, height);
    const Vec2 c = middle(width, height);
    const Vec2 half = c;
    // Limits the corners to half the shorter side: 100 by 40 with radius 50 gets 20, which turns
    // the ends into half circles.
    const float r = std::clamp(radius, 0.f, std::min(half.x, half.y));
    canvas.fill(
        whole(width, height), [&](Vec2 p) { return sdf::roundedBox(p, c, half, r); },
        Paint::solid(kWhite));
    return canvas.toImage();
}

RgbaImage makeShadow(int width, int height, float radius, float blur) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const float b = std::max(blur, 0.f);
    // The margin is rounded up to whole pixels: blur 2.5 adds 3 on each side, so a width of 100
    // becomes 106, while the fill still uses 2.5.
    const int w = width + 2 * static_cast<int>(std::ceil(b));
    const int h = height + 2 * static_cast<int>(std::ceil(b));
    Canvas canvas(w, h);
    const Vec2 c = middle(w, h);
    const Vec2 half = middle(width, height);
    const float r = std::clamp(radius, 0.f, std::min(half.x, half.y));
    // The blur is centred on the rectangle's edge, so the shadow is as large as the rectangle
    // where it is half dark.
    canvas.fill(
        whole(w, h), [&](Vec2 p) { return sdf::roundedBox(p, c, half, r); },
        Paint::solid(rgba(0x000000, 0.5f)), b);
    return canvas.toImage();
}

RgbaImage makeDisc(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    const Vec2 c = middle(size, size);
    canvas.fill(
        whole(size, size), [&](Vec2 p) { return sdf::circle(p, c, c.x); }, Paint::solid(kWhite));
    return canvas.toImage();
}

RgbaImage makeKnob(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    const float s = static_cast<float>(size);
    // The disc sits a little above the middle to leave room for the shadow, whose lowest point is
    // at 0.47 + 0.04 + 0.40 = 0.91 of the size, before its blur of 0.05.
    const Vec2 c{s * 0.5f, s * 0.47f};
    const float r = s * 0.40f;
    canvas.fill(
        whole(size, size),
        [&](Vec2 p) {
            return sdf::circle(p, c + Vec2{0.f, s * 0.04f}, r);
        },
        Paint::solid(rgba(0x05061A, 0.35f)), s * 0.05f);
    canvas.fill(
        whole(size, size), [&](Vec2 p) { return sdf::circle(p, c, r); },
        Paint::linear(c - Vec2{0.f, r}, c + Vec2{0.f, r}, {{0.f, kWhite}, {1.f, rgb(0xE9EBF5)}}));
    return canvas.toImage();
}

RgbaImage makeSoftCircle(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    const Vec2 c = middle(size, size);
    const float s = static_cast<float>(size);
    // The last stop lies at half the size, where the edges are nearest to the middle, so the light
    // has faded out before it could be cut off there.
    canvas.fill(whole(size, size), kEverywhere,
                Paint::radial(c, s * 0.5f,
                              {{0.f, kWhite},
                               {0.3f, kWhite.withAlpha(0.85f)},
                               {0.7f, kWhite.withAlpha(0.25f)},
                               {1.f, kWhite.withAlpha(0.f)}}));
    return canvas.toImage();
}

RgbaImage makeSparkle(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    const Vec2 c = middle(size, size);
    const float s = static_cast<float>(size);
    canvas.fill(
        whole(size, size), [&](Vec2 p) { return sdf::circle(p, c, s * 0.08f); },
        Paint::solid(kWhite.withAlpha(0.6f)), s * 0.16f);
    // Built once, outside the lambda, so the corners are not worked out again for every point
    // tested.
    std::vector<Vec2> star = sdf::star(c, s * 0.46f, s * 0.07f, 4);
    canvas.fill(
        whole(size, size), [&](Vec2 p) { return sdf::polygon(p, star); }, Paint::solid(kWhite));
    return canvas.toImage();
}

namespace {

// A white ring of radius 0.4 of the picture around its middle, in `alpha`, with a half thickness
// and a soft edge as fractions of the picture's size.
void fillRing(Canvas& canvas, int size, float halfThickness, float softness, float alpha) {
    const Vec2 c = middle(size, size);
    const float s = static_cast<float>(size);
    // Sizes scale with the picture: the glow of makeHighlightRing at size 100 is a band 12 pixels
    // wide whose outer edge lies 46 from the middle, inside the 50 available.
    canvas.fill(
        whole(size, size), [&](Vec2 p) { return sdf::ring(p, c, s * 0.40f, s * halfThickness); },
        Paint::solid(kWhite.withAlpha(alpha)), s * softness);
}

}  // namespace

RgbaImage makeRingParticle(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    fillRing(canvas, size, 0.025f, 0.04f, 1.0f);
    return canvas.toImage();
}

RgbaImage makeHighlightRing(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    fillRing(canvas, size, 0.06f, 0.05f, 0.35f);  // the glow
    fillRing(canvas, size, 0.028f, 0.01f, 1.0f);  // the ring
    return canvas.toImage();
}

RgbaImage makeBackground(int width, int height, Color top, Color bottom) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    Canvas canvas(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    canvas.fill(whole(width, height), kEverywhere,
                Paint::linear({0.f, 0.f}, {0.f, h}, {{0.f, top}, {1.f, bottom}}));
    // Large soft lights, placed by hand so the picture never changes.
    struct Light {
        float x, y, r, alpha;
    };
    // Positions are fractions of width and height, but radii are fractions of the width alone, so
    // the lights stay round: at 1000 by 2000 the first is centred at 150, 240 with radius 350.
    constexpr std::array<Light, 5> kLights = {{{0.15f, 0.12f, 0.35f, 0.10f},
                                               {0.88f, 0.30f, 0.28f, 0.07f},
                                               {0.30f, 0.62f, 0.40f, 0.05f},
                                               {0.80f, 0.86f, 0.34f, 0.07f},
                                               {0.05f, 0.95f, 0.22f, 0.05f}}};
    for (const Light& l : kLights) {
        const Vec2 c{l.x * w, l.y * h};
        const float r = l.r * w;
        // Filling just the light's own square is enough, since its alpha is zero at the rim. The
        // square may reach beyond the picture, as it does on the left for the first light.
        canvas.fill(
            Box::around(c, r, r), kEverywhere,
            Paint::radial(c, r, {{0.f, rgba(0x9FA8FF, l.alpha)}, {1.f, rgba(0x9FA8FF, 0.f)}}));
    }
    return canvas.toImage();
}

}  // namespace assets
