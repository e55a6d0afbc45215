/*
 * Paints a game mode's badge as a square picture, from back to front: a shadowed tile with a
 * sheen, a clock or stars as its sign, then a row of balls. The order of the fills matters, since
 * later ones cover earlier ones. Positions and lengths are fractions of the side, turned into
 * pixels by Units, so the layout scales with the size asked for. An unknown mode number or a size
 * of zero or less gives an empty image.
 */
#include "assets/badges.hpp"

#include "assets/canvas.hpp"
#include "assets/icons.hpp"
#include "assets/mini_ball.hpp"
#include "assets/palette.hpp"
#include "assets/sdf.hpp"
#include "assets/units.hpp"

namespace assets {
namespace {

void drawStars(Canvas& canvas, Units u, int count) {
    // One star in the middle, or a small arc of them, the middle one highest.
    const float spread = count == 3 ? 0.25f : 0.24f;
    for (int i = 0; i < count; ++i) {
        // Offsets are centred on zero: three stars get -1, 0, 1 and stand at 0.25, 0.5, 0.75 of
        // the width; two get -0.5, 0.5 and stand at 0.38, 0.62. Only an odd count has an offset of
        // exactly 0, the star that is lifted.
        const float offset = static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f;
        const float lift = count == 1 ? 0.f : (offset == 0.f ? -0.04f : 0.f);
        const float radius = count == 1 ? 0.2f : (count == 2 ? 0.14f : 0.11f);
        const Vec2 c = u(0.5f + offset * spread, 0.40f + lift);
        const std::vector<Vec2> star = sdf::star(c, u(radius), u(radius * 0.46f), 5);
        // Taking a constant off the distance grows the outline by that much and rounds the points;
        // the box below leaves 0.03 around the radius, enough for this 0.012.
        const auto shape = [&](Vec2 p) { return sdf::polygon(p, star) - u(0.012f); };
        const Box box = Box::around(c, u(radius + 0.03f), u(radius + 0.03f));
        // The shadow goes first, under the star. Sampling the shape at p minus the shift moves it
        // down, and the box has to move with it.
        canvas.fill(
            box.moved(u(0.f, 0.015f)), [&](Vec2 p) { return shape(p - u(0.f, 0.015f)); },
            Paint::solid(rgba(0x05061A, 0.30f)), u(0.015f));
        canvas.fill(box, shape,
                    Paint::linear(c - Vec2{0.f, u(radius)}, c + Vec2{0.f, u(radius)},
                                  {{0.f, rgb(0xFFF3C4)}, {1.f, palette::kGold}}));
    }
}

}  // namespace

RgbaImage makeModeBadge(int mode, int size) {
    const modes::ModeInfo* row = modes::find(mode);
    return row != nullptr ? makeModeBadge(*row, size) : RgbaImage{};
}

RgbaImage makeModeBadge(const modes::ModeInfo& mode, int size) {
    if (size <= 0) {
        return {};
    }
    const Units u{static_cast<float>(size)};
    const Color base = palette::modeColor(mode);
    Canvas canvas(size, size);
    const Box all{0.f, 0.f, u(1.f), u(1.f)};
    const Vec2 c = u(0.5f, 0.48f);
    const Vec2 half = u(0.43f, 0.43f);
    const float corner = u(0.12f);
    // Shared by shadow, body and sheen, so their edges follow one outline; the shadow reaches down
    // to 0.935 of the side, the tile to 0.91.
    const auto tile = [&](Vec2 p) { return sdf::roundedBox(p, c, half, corner); };

    // Shadow, the tile, and a soft sheen over its upper half.
    canvas.fill(
        all, [&](Vec2 p) { return tile(p - u(0.f, 0.025f)); }, Paint::solid(rgba(0x05061A, 0.40f)),
        u(0.025f));
    canvas.fill(all, tile,
                Paint::linear(c - Vec2{0.f, half.y}, c + Vec2{0.f, half.y},
                              {{0.f, shade(base, 0.25f)}, {1.f, shade(base, -0.22f)}}));
    canvas.fill(
        all,
        [&](Vec2 p) {
            // The circle's lowest point is at 0.43 of the height, just above the tile's centre at
            // 0.48; the intersection keeps the sheen inside the tile.
            return sdf::intersect(tile(p), sdf::circle(p, c + u(-0.1f, -0.95f), u(0.9f)));
        },
        Paint::solid(rgba(0xFFFFFF, 0.14f)), u(0.004f));

    // The sign of the mode.
    if (mode.badge == modes::BadgeSign::Clock) {
        const int glyphSize = static_cast<int>(u(0.5f));
        const RgbaImage clock = makeIcon(Icon::Clock, glyphSize);
        const int x = static_cast<int>(u(0.5f)) - glyphSize / 2;
        const int y = static_cast<int>(u(0.40f)) - glyphSize / 2;
        // The shift is cut to whole pixels: 1 at a size of 100, but 0 below 84, where the shadow
        // lies exactly under the clock.
        canvas.draw(clock, x, y + static_cast<int>(u(0.012f)), rgba(0x05061A, 0.30f));
        canvas.draw(clock, x, y);
    } else {
        drawStars(canvas, u, mode.stars);
    }

    // The balls in play, in a row along the bottom.
    const int n = mode.colours;
    const float r = u(0.05f);
    const float step = u(0.13f);
    // Centres the row for any count: five balls run from 0.24 to 0.76 of the width.
    const float x0 = u(0.5f) - step * static_cast<float>(n - 1) * 0.5f;
    for (int i = 0; i < n; ++i) {
        const Vec2 bc{x0 + step * static_cast<float>(i), u(0.74f)};
        // A white disc slightly larger than the ball, drawn before it so that a thin ring stays
        // visible.
        canvas.fill(
            Box::around(bc, r * 1.4f, r * 1.4f),
            [&](Vec2 p) { return sdf::circle(p, bc, r + u(0.012f)); },
            Paint::solid(rgba(0xFFFFFF, 0.9f)));
        // The index needs mode.colours to be no more than the entries of kBallColors.
        drawMiniBall(canvas, bc, r, palette::kBallColors[static_cast<std::size_t>(i)]);
    }
    return canvas.toImage();
}

}  // namespace assets
