/*
 * Draws the icons from signed distance functions, with coordinates given as fractions of the side
 * so that one description serves any size. makeIcon turns away sizes below one, sends the two item
 * icons to their own coloured pictures and passes the rest to makeGlyph. That function prepares
 * the outlines for one icon and hands glyph a function of a point, which the canvas calls at each
 * pixel centre to fill in white. Shapes are joined with unite and cut with subtract, so a hole has
 * to be cut after the parts it passes through are joined. The name table is tied to the icons by
 * position alone.
 */
#include "assets/icons.hpp"

#include <array>
#include <cmath>

#include "assets/canvas.hpp"
#include "assets/icon_items.hpp"
#include "assets/sdf.hpp"
#include "assets/units.hpp"

namespace assets {
namespace {

// Fills the whole picture white wherever `shape` is inside.
template <class Shape>
RgbaImage glyph(int size, Shape&& shape) {
    // The box covers the whole picture, so the shape is evaluated at each pixel; anything costly
    // belongs outside it, computed beforehand.
    Canvas canvas(size, size);
    const float s = static_cast<float>(size);
    canvas.fill(Box{0.f, 0.f, s, s}, shape, Paint::solid(rgb(0xFFFFFF)));
    return canvas.toImage();
}

// Line thickness shared by the outline glyphs, as a fraction of the side.
constexpr float kStroke = 0.055f;

// Subtracting from a signed distance moves the outline outwards and rounds its corners: 0.03 is 3
// pixels at a side of 100. The same trick softens the other polygons below.
float speaker(Vec2 p, const std::vector<Vec2>& body, Units u) {
    return sdf::polygon(p, body) - u(0.03f);
}

// Kept apart from speaker so the points are built once per picture and not once per pixel. The
// outline is symmetric about y = 0.5.
std::vector<Vec2> speakerBody(Units u) {
    return {u(0.15f, 0.385f), u(0.29f, 0.385f), u(0.48f, 0.22f),
            u(0.48f, 0.78f),  u(0.29f, 0.615f), u(0.15f, 0.615f)};
}

float noteShape(Vec2 p, Units u) {
    // The angle does not depend on the size, so one rotation, worked out on the first call, serves
    // all pictures.
    static const Rotation tilt(-0.35f);
    const float heads =
        sdf::unite(sdf::rotatedEllipse(p, u(0.30f, 0.72f), {u(0.115f), u(0.085f)}, tilt),
                   sdf::rotatedEllipse(p, u(0.70f, 0.64f), {u(0.115f), u(0.085f)}, tilt));
    // Each stem stands 0.095 right of its head's centre, within the head's 0.115 radius, and its
    // top end lies inside the slanted beam. Moving one part alone can break the joins.
    const float stems = sdf::unite(sdf::capsule(p, u(0.395f, 0.69f), u(0.395f, 0.25f), u(0.035f)),
                                   sdf::capsule(p, u(0.795f, 0.61f), u(0.795f, 0.17f), u(0.035f)));
    const std::array<Vec2, 4> beam = {u(0.36f, 0.21f), u(0.83f, 0.11f), u(0.83f, 0.23f),
                                      u(0.36f, 0.33f)};
    return sdf::unite(sdf::unite(heads, stems), sdf::polygon(p, beam) - u(0.01f));
}

// A diagonal slash over a glyph, with a clear gap on each side of it.
template <class Shape>
float slashed(Vec2 p, Units u, Shape&& shape) {
    const Vec2 a = u(0.17f, 0.15f);
    const Vec2 b = u(0.83f, 0.85f);
    const float gap = sdf::capsule(p, a, b, u(kStroke + 0.05f));
    // The gap must be cut before the slash is added, or it would remove the slash as well. Both
    // follow the same line, the gap being 0.05 of the side larger.
    return sdf::unite(sdf::subtract(shape(p), gap), sdf::capsule(p, a, b, u(kStroke)));
}

// An arrow round most of a circle, its head at the end: clockwise (restart), or seen in a
// mirror so that it turns back against the clock (undo).
RgbaImage circleArrow(int size, Units u, bool mirrored) {
    const Vec2 c = u(0.5f, 0.53f);
    const float radius = u(0.27f);
    // With y pointing down, growing angles run clockwise: from -54 degrees at the upper right,
    // through the bottom, to about 220 degrees at the upper left.
    const float from = -0.30f * kPi;
    const float to = 1.22f * kPi;
    const Vec2 radial{std::cos(to), std::sin(to)};
    // The outward direction turned by a quarter, which is the way the arc is heading at its end.
    // The head's tip goes that way, and its base lies across the stroke.
    const Vec2 along{-radial.y, radial.x};
    const Vec2 end = c + radial * radius;
    const std::vector<Vec2> head = {end + along * u(0.13f), end + radial * u(0.13f),
                                    end - radial * u(0.13f)};
    const sdf::Arc body(c, radius, u(kStroke), from, to - 0.1f);
    const float width = mirrored ? u(1.0f) : 0.0f;
    return glyph(size, [u, body, head, width, mirrored](Vec2 p) {
        // Mirrors the point and not the shape: at a side of 100, a pixel centre at x = 10.5 reads
        // the shape at 89.5. A reflection keeps lengths, so the distances and the soft edge stay
        // right.
        const Vec2 q = mirrored ? Vec2{width - p.x, p.y} : p;
        return sdf::unite(body(q), sdf::polygon(q, head) - u(0.012f));
    });
}

// Each case builds its polygons, arcs and rotations once and captures them for the per-pixel
// function. A new icon needs a case here as well as a name in kNames; without a case it comes out
// as an empty picture.
RgbaImage makeGlyph(Icon icon, int size) {
    const Units u{static_cast<float>(size)};
    switch (icon) {
        case Icon::Pause:
            return glyph(size, [u](Vec2 p) {
                // The box sizes are half extents: each bar is 0.17 wide and 0.56 high, and the two
                // lie evenly about x = 0.5.
                return sdf::unite(
                    sdf::roundedBox(p, u(0.36f, 0.5f), {u(0.085f), u(0.28f)}, u(0.045f)),
                    sdf::roundedBox(p, u(0.64f, 0.5f), {u(0.085f), u(0.28f)}, u(0.045f)));
            });
        case Icon::Play: {
            // The triangle's box sits right of the middle, but the mean of its corners is x =
            // 0.493, so its weight looks centred.
            const std::vector<Vec2> tri = {u(0.36f, 0.25f), u(0.76f, 0.5f), u(0.36f, 0.75f)};
            return glyph(size, [u, tri](Vec2 p) { return sdf::polygon(p, tri) - u(0.045f); });
        }
        case Icon::SoundOn: {
            const std::vector<Vec2> body = speakerBody(u);
            const Vec2 c = u(0.44f, 0.5f);
            // Angle 0 points right, so spans of equal size either side of it open away from the
            // speaker. The waves cross the middle line at x = 0.61 and 0.75, clear of the body,
            // which ends at 0.51.
            const sdf::Arc inner(c, u(0.17f), u(kStroke * 0.85f), -0.8f, 0.8f);
            const sdf::Arc outer(c, u(0.31f), u(kStroke * 0.85f), -0.85f, 0.85f);
            return glyph(size, [u, body, inner, outer](Vec2 p) {
                const float waves = sdf::unite(inner(p), outer(p));
                return sdf::unite(speaker(p, body, u), waves);
            });
        }
        case Icon::SoundOff: {
            // The same body as in SoundOn, so the speaker stays in place when one icon replaces
            // the other.
            const std::vector<Vec2> body = speakerBody(u);
            return glyph(size, [u, body](Vec2 p) {
                const float cross =
                    sdf::unite(sdf::capsule(p, u(0.62f, 0.38f), u(0.84f, 0.62f), u(kStroke)),
                               sdf::capsule(p, u(0.84f, 0.38f), u(0.62f, 0.62f), u(kStroke)));
                return sdf::unite(speaker(p, body, u), cross);
            });
        }
        case Icon::MusicOn:
            return glyph(size, [u](Vec2 p) { return noteShape(p, u); });
        case Icon::MusicOff:
            return glyph(size, [u](Vec2 p) {
                return slashed(p, u, [u](Vec2 q) { return noteShape(q, u); });
            });
        case Icon::Back:
            return glyph(size, [u](Vec2 p) {
                const Vec2 tip = u(0.22f, 0.5f);
                return sdf::unite(sdf::capsule(p, tip, u(0.78f, 0.5f), u(kStroke)),
                                  sdf::unite(sdf::capsule(p, tip, u(0.45f, 0.27f), u(kStroke)),
                                             sdf::capsule(p, tip, u(0.45f, 0.73f), u(kStroke))));
            });
        case Icon::Close:
            return glyph(size, [u](Vec2 p) {
                return sdf::unite(sdf::capsule(p, u(0.27f, 0.27f), u(0.73f, 0.73f), u(kStroke)),
                                  sdf::capsule(p, u(0.73f, 0.27f), u(0.27f, 0.73f), u(kStroke)));
            });
        case Icon::Clock:
            return glyph(size, [u](Vec2 p) {
                // The centre is below the middle to leave room for the knob, whose stem ends at
                // 0.22, where it meets the top of the ring at 0.23.
                const Vec2 c = u(0.5f, 0.55f);
                const float face = sdf::ring(p, c, u(0.32f), u(kStroke));
                const float hands =
                    sdf::unite(sdf::capsule(p, c, u(0.5f, 0.36f), u(kStroke * 0.8f)),
                               sdf::capsule(p, c, u(0.64f, 0.62f), u(kStroke * 0.8f)));
                const float knob =
                    sdf::unite(sdf::roundedBox(p, u(0.5f, 0.13f), {u(0.09f), u(0.04f)}, u(0.03f)),
                               sdf::capsule(p, u(0.5f, 0.15f), u(0.5f, 0.22f), u(kStroke * 0.7f)));
                const float button = sdf::capsule(p, u(0.76f, 0.25f), u(0.80f, 0.21f), u(0.04f));
                return sdf::unite(sdf::unite(face, hands), sdf::unite(knob, button));
            });
        case Icon::Trophy: {
            // The outline starts with the rim, left to right, and the loop carries on from the
            // right side: i = 0 gives (0.73, 0.33), i = 8 the lowest point (0.5, 0.56), i = 16
            // gives (0.27, 0.33). The closing edge is the left side.
            std::vector<Vec2> cup = {u(0.27f, 0.15f), u(0.73f, 0.15f)};
            const Vec2 bowl = u(0.5f, 0.33f);
            for (int i = 0; i <= 16; ++i) {
                const float a = kPi * static_cast<float>(i) / 16.f;  // right to left, downwards
                cup.push_back(bowl + Vec2{std::cos(a), std::sin(a)} * u(0.23f));
            }
            const std::vector<Vec2> star = sdf::star(u(0.5f, 0.34f), u(0.1f), u(0.045f), 5);
            // The spans pick the outer halves of the two circles: 90 to 270 degrees faces left,
            // -90 to 90 faces right.
            const sdf::Arc left(u(0.27f, 0.31f), u(0.11f), u(0.035f), 0.5f * kPi, 1.5f * kPi);
            const sdf::Arc right(u(0.73f, 0.31f), u(0.11f), u(0.035f), -0.5f * kPi, 0.5f * kPi);
            return glyph(size, [u, cup, star, left, right](Vec2 p) {
                float d = sdf::polygon(p, cup) - u(0.01f);
                d = sdf::subtract(d, sdf::polygon(p, star));
                const float handles = sdf::unite(left(p), right(p));
                // Spans y 0.54 to 0.74, so it starts inside the bowl and ends where the base
                // begins; these numbers have to move together.
                const float stem = sdf::roundedBox(p, u(0.5f, 0.64f), {u(0.05f), u(0.1f)}, 0.f);
                const float base =
                    sdf::roundedBox(p, u(0.5f, 0.8f), {u(0.19f), u(0.06f)}, u(0.03f));
                return sdf::unite(sdf::unite(d, handles), sdf::unite(stem, base));
            });
        }
        case Icon::Crown: {
            const std::vector<Vec2> body = {u(0.2f, 0.68f), u(0.15f, 0.33f), u(0.35f, 0.49f),
                                            u(0.5f, 0.25f), u(0.65f, 0.49f), u(0.85f, 0.33f),
                                            u(0.8f, 0.68f)};
            return glyph(size, [u, body](Vec2 p) {
                float d = sdf::polygon(p, body) - u(0.02f);
                // The three balls are centred 0.03 above the crown's points, so they overlap the
                // tips.
                d = sdf::unite(d, sdf::circle(p, u(0.15f, 0.30f), u(0.055f)));
                d = sdf::unite(d, sdf::circle(p, u(0.5f, 0.22f), u(0.055f)));
                d = sdf::unite(d, sdf::circle(p, u(0.85f, 0.30f), u(0.055f)));
                // The band starts at y = 0.72 while the grown body ends at 0.70, which leaves a
                // thin gap between them.
                return sdf::unite(
                    d, sdf::roundedBox(p, u(0.5f, 0.77f), {u(0.31f), u(0.05f)}, u(0.03f)));
            });
        }
        case Icon::Home: {
            const std::vector<Vec2> roof = {u(0.5f, 0.16f), u(0.86f, 0.48f), u(0.14f, 0.48f)};
            return glyph(size, [u, roof](Vec2 p) {
                float d = sdf::polygon(p, roof) - u(0.025f);
                d = sdf::unite(d,
                               sdf::roundedBox(p, u(0.5f, 0.6f), {u(0.25f), u(0.22f)}, u(0.04f)));
                // The door is cut last, from roof and walls together. It reaches y = 0.83, just
                // past the walls' lower edge at 0.82, so no strip of wall crosses its foot.
                return sdf::subtract(
                    d, sdf::roundedBox(p, u(0.5f, 0.7f), {u(0.075f), u(0.13f)}, u(0.03f)));
            });
        }
        case Icon::Restart:
            return circleArrow(size, u, false);
        case Icon::Undo:
            return circleArrow(size, u, true);
        case Icon::Settings: {
            const Vec2 c = u(0.5f, 0.5f);
            std::vector<Rotation> teeth;
            for (int i = 0; i < 8; ++i) {
                // Turning the point back by a tooth's angle lets one upright box stand for eight.
                // For i = 2 (90 degrees) a point 0.3 right of the centre lands 0.3 above it, in
                // the middle of that box. The sines and cosines are worked out here, once per
                // tooth.
                teeth.push_back(Rotation(static_cast<float>(i) * kPi / 4.f).inverse());
            }
            return glyph(size, [u, c, teeth](Vec2 p) {
                float d = sdf::circle(p, c, u(0.27f));
                for (const Rotation& turn : teeth) {
                    const Vec2 q = c + turn(p - c);
                    d = sdf::unite(
                        d, sdf::roundedBox(q, c + u(0.f, -0.3f), {u(0.07f), u(0.09f)}, u(0.025f)));
                }
                // The hole comes after the teeth have been joined to the disc. The teeth begin
                // 0.21 from the centre, inside the disc's 0.27 but outside the hole's 0.11.
                return sdf::subtract(d, sdf::circle(p, c, u(0.11f)));
            });
        }
        case Icon::Lock: {
            // From pi to two pi is the upper half, as y points down. It ends at x = 0.35 and 0.65,
            // where the straight legs take over and run into the body, whose top is at 0.44.
            const sdf::Arc top(u(0.5f, 0.38f), u(0.15f), u(kStroke), kPi, 2.f * kPi);
            return glyph(size, [u, top](Vec2 p) {
                float d = sdf::roundedBox(p, u(0.5f, 0.64f), {u(0.26f), u(0.2f)}, u(0.06f));
                const float shackle = sdf::unite(
                    top(p),
                    sdf::unite(sdf::capsule(p, u(0.35f, 0.38f), u(0.35f, 0.5f), u(kStroke)),
                               sdf::capsule(p, u(0.65f, 0.38f), u(0.65f, 0.5f), u(kStroke))));
                d = sdf::unite(d, shackle);
                const float hole =
                    sdf::unite(sdf::circle(p, u(0.5f, 0.6f), u(0.05f)),
                               sdf::capsule(p, u(0.5f, 0.6f), u(0.5f, 0.71f), u(0.025f)));
                return sdf::subtract(d, hole);
            });
        }
        case Icon::Video: {
            const std::vector<Vec2> tri = {u(0.43f, 0.37f), u(0.63f, 0.5f), u(0.43f, 0.63f)};
            return glyph(size, [u, tri](Vec2 p) {
                const float screen =
                    sdf::roundedBox(p, u(0.5f, 0.5f), {u(0.36f), u(0.27f)}, u(0.08f));
                // Growing the triangle before subtracting it makes the hole larger and rounds its
                // corners.
                return sdf::subtract(screen, sdf::polygon(p, tri) - u(0.02f));
            });
        }
        case Icon::Star: {
            const std::vector<Vec2> star = sdf::star(u(0.5f, 0.53f), u(0.4f), u(0.17f), 5);
            return glyph(size, [u, star](Vec2 p) { return sdf::polygon(p, star) - u(0.02f); });
        }
        case Icon::Globe:
            // The language: a globe with its equator, two parallels and a meridian.
            return glyph(size, [u](Vec2 p) {
                const Vec2 c = u(0.5f, 0.5f);
                const float face = sdf::ring(p, c, u(0.34f), u(kStroke));
                // The absolute value turns the filled ellipse into a line along its edge, reaching
                // 0.044 of the side to either side of it.
                const float meridian =
                    std::abs(sdf::ellipse(p, c, {u(0.14f), u(0.34f)})) - u(kStroke * 0.8f);
                const float equator =
                    sdf::capsule(p, u(0.17f, 0.5f), u(0.83f, 0.5f), u(kStroke * 0.8f));
                // At 0.17 from the middle the globe is 0.294 wide on each side, so lines reaching
                // 0.25 end within its outline.
                const float parallels = sdf::unite(
                    sdf::capsule(p, u(0.25f, 0.33f), u(0.75f, 0.33f), u(kStroke * 0.7f)),
                    sdf::capsule(p, u(0.25f, 0.67f), u(0.75f, 0.67f), u(kStroke * 0.7f)));
                return sdf::unite(sdf::unite(face, meridian), sdf::unite(equator, parallels));
            });
        case Icon::Bomb:
        case Icon::Horizontal:
        case Icon::Count:
            break;
    }
    return {};
}

// Indexed by the value of Icon, so the order must match the enum. Extra names would not compile,
// but a shortage would silently leave empty names at the end.
constexpr std::array<std::string_view, kIconCount> kNames = {
    "pause", "play",  "sound_on", "sound_off", "music_on",   "music_off", "back",
    "close", "clock", "trophy",   "crown",     "home",       "restart",   "settings",
    "lock",  "video", "star",     "bomb",      "horizontal", "globe",     "undo"};

}  // namespace

// Must agree with the switch in makeIcon, as generatePictures picks the icon's size by it. Other
// values, Count included, give true.
bool isGlyph(Icon icon) {
    return icon != Icon::Bomb && icon != Icon::Horizontal;
}

std::string_view iconName(Icon icon) {
    // The unsigned cast lets one comparison reject negative values too. The views refer to string
    // literals and never expire.
    const auto i = static_cast<std::size_t>(icon);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

// The match is exact, including case. An unknown name gives Icon::Count, for which makeIcon
// returns an empty picture.
Icon iconNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<Icon>(i);
        }
    }
    return Icon::Count;
}

RgbaImage makeIcon(Icon icon, int size) {
    // Checked before the switch, so no canvas is created with a zero or negative side.
    if (size <= 0) {
        return {};
    }
    switch (icon) {
        case Icon::Bomb:
            return makeBombPicture(size);
        case Icon::Horizontal:
            return makeHorizontalPicture(size);
        default:
            return makeGlyph(icon, size);
    }
}

}  // namespace assets
