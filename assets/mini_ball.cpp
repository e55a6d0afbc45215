/*
 * Paints the ball in two fills, a shaded disc and then a translucent white ellipse over its upper
 * half.
 */
#include "assets/mini_ball.hpp"

#include "assets/sdf.hpp"

namespace assets {

void drawMiniBall(Canvas& canvas, Vec2 c, float r, Color base) {
    // The gradient starts 0.6r from c, so the farthest rim point is 1.6r away: t peaks near 0.84,
    // short of the last stop.
    canvas.fill(
        Box::around(c, r, r), [&](Vec2 p) { return sdf::circle(p, c, r); },
        Paint::radial(c + Vec2{-0.4f * r, -0.45f * r}, 1.9f * r,
                      {{0.f, shade(base, 0.45f)}, {0.4f, base}, {1.f, shade(base, -0.35f)}}));
    const Vec2 hc = c + Vec2{0.f, -0.55f * r};
    canvas.fill(
        Box::around(hc, r, r),
        [&](Vec2 p) {
            return sdf::ellipse(p, hc, {0.55f * r, 0.28f * r});
        },
        Paint::solid(rgba(0xFFFFFF, 0.55f)), 0.06f * r);
}

}  // namespace assets
