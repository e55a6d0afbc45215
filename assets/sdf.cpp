/*
 * Measures the distance from a point to a shape's edge, negative inside, and builds outlines as
 * point lists that polygon() can measure. With y pointing down, angles grow clockwise;
 * regularPolygon() and star() count them from straight up, Arc from the right.
 */
#include "assets/sdf.hpp"

namespace assets::sdf {

float polygon(Vec2 p, std::span<const Vec2> v) {
    const std::size_t n = v.size();
    // Fewer than three points enclose nothing, so every point counts as far outside.
    if (n < 3) {
        return 1e9f;
    }
    float d = dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        // Clamping keeps the nearest point on the edge itself, not on its endless line.
        const float t = std::clamp(dot(w, e) / dot(e, e), 0.f, 1.f);
        const Vec2 b = w - e * t;
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // Each edge crossed by a horizontal ray from p flips the sign, so an odd count means
        // inside, whichever way the outline winds. Pairing >= with < stops a vertex level with p
        // from counting twice where the outline passes through it.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}

Arc::Arc(Vec2 centre, float radius, float halfThickness, float from, float to)
    : centre_(centre),
      radius_(radius),
      halfThickness_(halfThickness),
      start_{std::cos(from), std::sin(from)},
      end_{std::cos(to), std::sin(to)} {
    // Brings the sweep into 0 to 2 * kPi even when it passes zero: 350 to 20 degrees is -330,
    // which becomes 30.
    const float span = std::fmod(std::fmod(to - from, 2.f * kPi) + 2.f * kPi, 2.f * kPi);
    wide_ = span > kPi;
}

float Arc::operator()(Vec2 p) const {
    const Vec2 d = p - centre_;
    // Inside the sector swept clockwise from start to end (clockwise is a positive cross
    // product with y pointing down).
    const bool afterStart = cross(start_, d) >= 0.f;
    const bool beforeEnd = cross(d, end_) >= 0.f;
    // Up to half a turn the sector is the overlap of two half-planes; beyond that it is their
    // union.
    const bool inside = wide_ ? (afterStart || beforeEnd) : (afterStart && beforeEnd);
    if (inside) {
        return std::abs(length(d) - radius_) - halfThickness_;
    }
    // Outside the sector the nearest part is an end of the centre line, which gives the arc round
    // caps.
    const Vec2 e0 = centre_ + start_ * radius_;
    const Vec2 e1 = centre_ + end_ * radius_;
    return std::min(length(p - e0), length(p - e1)) - halfThickness_;
}

std::vector<Vec2> regularPolygon(Vec2 centre, float radius, int sides, float turn) {
    std::vector<Vec2> out;
    out.reserve(static_cast<std::size_t>(sides));
    for (int i = 0; i < sides; ++i) {
        const float a = turn + 2.f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        out.push_back({centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)});
    }
    return out;
}

std::vector<Vec2> star(Vec2 centre, float outer, float inner, int points) {
    std::vector<Vec2> out;
    out.reserve(static_cast<std::size_t>(points) * 2);
    for (int i = 0; i < points * 2; ++i) {
        // Even steps are tips and odd ones notches, so five points make ten vertices 36 degrees
        // apart.
        const float r = (i % 2 == 0) ? outer : inner;
        const float a = kPi * static_cast<float>(i) / static_cast<float>(points);
        out.push_back({centre.x + r * std::sin(a), centre.y - r * std::cos(a)});
    }
    return out;
}

std::vector<Vec2> heart(Vec2 centre, float radius) {
    // The classic parametric heart: x = 16 sin^3 t, y = 13 cos t - 5 cos 2t - 2 cos 3t - cos 4t,
    // spanning about 32 by 29 units; scaled so its width is 2 * radius and re-centred.
    constexpr int kSteps = 72;
    const float scale = radius / 16.f;
    std::vector<Vec2> out;
    out.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        const float t = 2.f * kPi * static_cast<float>(i) / kSteps;
        const float s = std::sin(t);
        const float x = 16.f * s * s * s;
        // At t = 0 this gives 5, the notch between the lobes, which lands 7.5 units above the
        // centre after the shift.
        const float y = 13.f * std::cos(t) - 5.f * std::cos(2.f * t) - 2.f * std::cos(3.f * t) -
                        std::cos(4.f * t);
        // The curve's y runs from about -17 (tip) to 12 (lobes); 2.5 centres it.
        out.push_back({centre.x + x * scale, centre.y - (y + 2.5f) * scale});
    }
    return out;
}

}  // namespace assets::sdf
