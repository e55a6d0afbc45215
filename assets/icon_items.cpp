/*
 * Paints the two coloured item pictures as stacks of canvas fills, working from back to front so
 * that later layers cover earlier ones. Positions and sizes are fractions of the side, turned into
 * pixels by Units, which lets one set of numbers serve any size. Each fill takes a distance
 * function that is evaluated per pixel, so rotations and point lists are prepared before the pixel
 * loop starts.
 */
#include "assets/icon_items.hpp"

#include "assets/canvas.hpp"
#include "assets/mini_ball.hpp"
#include "assets/palette.hpp"
#include "assets/sdf.hpp"
#include "assets/units.hpp"

namespace assets {
namespace {

// Bounds covering the full canvas cannot cut off a blurred edge, at the price of testing each
// pixel in each fill.
Box whole(int size) {
    return Box{0.f, 0.f, static_cast<float>(size), static_cast<float>(size)};
}

}  // namespace

RgbaImage makeBombPicture(int size) {
    const Units u{static_cast<float>(size)};
    Canvas canvas(size, size);
    const Box all = whole(size);
    const Vec2 c = u(0.45f, 0.58f);
    const float r = u(0.31f);

    // Shadow, then the body lit from the upper left.
    canvas.fill(
        all, [&](Vec2 p) { return sdf::circle(p, c + u(0.f, 0.03f), r); },
        Paint::solid(rgba(0x05061A, 0.45f)), u(0.03f));
    // The light's centre is up and left of the ball's. The farthest rim point is about 1.53r from
    // it, still inside the 1.8r gradient.
    canvas.fill(
        all, [&](Vec2 p) { return sdf::circle(p, c, r); },
        Paint::radial(c + Vec2{-0.35f * r, -0.4f * r}, 1.8f * r,
                      {{0.f, rgb(0x777FAE)}, {0.35f, rgb(0x353B62)}, {1.f, rgb(0x12142A)}}));
    canvas.fill(
        all,
        [&, turn = Rotation(-0.7f)](Vec2 p) {
            return sdf::rotatedEllipse(p, u(0.34f, 0.45f), u(0.1f, 0.055f), turn);
        },
        Paint::solid(rgba(0xFFFFFF, 0.55f)), u(0.012f));

    // The cap and the fuse.
    const Vec2 cap = u(0.67f, 0.34f);
    canvas.fill(
        all,
        [&, turn = Rotation(-0.75f)](Vec2 p) {
            // The sample point is turned about the cap's centre, not the box, so the box appears
            // turned the opposite way: 0.75 radians clockwise.
            return sdf::roundedBox(cap + turn(p - cap), cap, u(0.085f, 0.065f), u(0.02f));
        },
        Paint::linear(cap - u(0.f, 0.07f), cap + u(0.f, 0.07f),
                      {{0.f, rgb(0x8088B8)}, {1.f, rgb(0x3A4068)}}));
    const Vec2 f0 = u(0.71f, 0.29f);
    const Vec2 f1 = u(0.76f, 0.19f);
    const Vec2 f2 = u(0.84f, 0.15f);
    // Both segments share f1 with the same radius, which makes the bend a round joint without a
    // gap.
    canvas.fill(
        all,
        [&](Vec2 p) {
            return sdf::unite(sdf::capsule(p, f0, f1, u(0.022f)),
                              sdf::capsule(p, f1, f2, u(0.022f)));
        },
        Paint::solid(rgb(0xD8A878)));

    // The spark: an orange glow, a yellow star and a white heart.
    const Vec2 spark = u(0.86f, 0.14f);
    canvas.fill(
        all, [&](Vec2 p) { return sdf::circle(p, spark, u(0.07f)); },
        Paint::solid(rgba(0xFF9F1C, 0.75f)), u(0.06f));
    const std::vector<Vec2> star = sdf::star(spark, u(0.11f), u(0.04f), 8);
    canvas.fill(
        all, [&](Vec2 p) { return sdf::polygon(p, star); }, Paint::solid(rgb(0xFFD54A)));
    canvas.fill(
        all, [&](Vec2 p) { return sdf::circle(p, spark, u(0.03f)); }, Paint::solid(rgb(0xFFFFFF)),
        u(0.01f));
    return canvas.toImage();
}

RgbaImage makeHorizontalPicture(int size) {
    const Units u{static_cast<float>(size)};
    Canvas canvas(size, size);
    const Box all = whole(size);
    const float y = 0.5f;

    // A row of three balls that the beam runs through.
    const float r = u(0.115f);
    // The balls go first so that the beam passes over them.
    drawMiniBall(canvas, u(0.28f, y), r, palette::kBallColors[0]);
    drawMiniBall(canvas, u(0.5f, y), r, palette::kBallColors[2]);
    drawMiniBall(canvas, u(0.72f, y), r, palette::kBallColors[3]);

    // Glow, beam and bright core.
    const Vec2 a = u(0.1f, y);
    const Vec2 b = u(0.9f, y);
    // Three capsules on one axis, widest first, so each narrower one stays visible: radii of 6.4,
    // 3.84 and about 1.4 pixels at size 128.
    canvas.fill(
        all, [&](Vec2 p) { return sdf::capsule(p, a, b, u(0.05f)); },
        Paint::solid(rgba(0x57D2FF, 0.55f)), u(0.05f));
    canvas.fill(
        all, [&](Vec2 p) { return sdf::capsule(p, a, b, u(0.03f)); },
        Paint::linear(a, b, {{0.f, rgb(0x3FA2FF)}, {0.5f, rgb(0x9CEBFF)}, {1.f, rgb(0x3FA2FF)}}));
    canvas.fill(
        all, [&](Vec2 p) { return sdf::capsule(p, a, b, u(0.011f)); }, Paint::solid(rgb(0xFFFFFF)));

    // Arrow heads at both ends.
    const std::vector<Vec2> left = {u(0.03f, y), u(0.16f, y - 0.15f), u(0.16f, y + 0.15f)};
    const std::vector<Vec2> right = {u(0.97f, y), u(0.84f, y + 0.15f), u(0.84f, y - 0.15f)};
    const auto heads = [&](Vec2 p) {
        // Subtracting from the distance grows the triangles and rounds their corners. The tips
        // move from 0.03 to 0.015 of the side from the edge, so a larger value could push them off
        // the picture.
        return sdf::unite(sdf::polygon(p, left), sdf::polygon(p, right)) - u(0.015f);
    };
    // Sampling a point higher up moves the shape down, so the same function serves for the shadow
    // and the heads.
    canvas.fill(
        all, [&](Vec2 p) { return heads(p - u(0.f, 0.015f)); }, Paint::solid(rgba(0x0B0D2A, 0.35f)),
        u(0.015f));
    canvas.fill(all, heads,
                Paint::linear(u(0.f, y - 0.13f), u(0.f, y + 0.13f),
                              {{0.f, rgb(0xB8F1FF)}, {1.f, rgb(0x3FA2FF)}}));
    return canvas.toImage();
}

}  // namespace assets
