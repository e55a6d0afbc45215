#pragma once

#include <span>
#include <vector>

#include "assets/geometry.hpp"

// Signed distances in pixels: negative inside a shape, positive outside. Shapes are combined
// with min (union) and max (intersection, subtraction) and turned into coverage by the canvas.
namespace assets::sdf {

inline float circle(Vec2 p, Vec2 centre, float radius) {
    return length(p - centre) - radius;
}

// A box with rounded corners; `half` is half its width and height.
inline float roundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    const Vec2 q{std::abs(p.x - centre.x) - half.x + radius,
                 std::abs(p.y - centre.y) - half.y + radius};
    const Vec2 outside{std::max(q.x, 0.f), std::max(q.y, 0.f)};
    return length(outside) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// A line from a to b with round ends, `radius` half its thickness.
inline float capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    const float len2 = dot(ba, ba);
    const float h = len2 > 0.f ? std::clamp(dot(pa, ba) / len2, 0.f, 1.f) : 0.f;
    return length(pa - ba * h) - radius;
}

// A circle outline of the given radius and half thickness.
inline float ring(Vec2 p, Vec2 centre, float radius, float halfThickness) {
    return std::abs(length(p - centre) - radius) - halfThickness;
}

// An ellipse, approximately: exact on the axes, close enough elsewhere for antialiasing.
inline float ellipse(Vec2 p, Vec2 centre, Vec2 radii) {
    const Vec2 q{(p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y};
    const float k = length(q);
    if (k == 0.f) {
        return -std::min(radii.x, radii.y);
    }
    const Vec2 g{q.x / radii.x, q.y / radii.y};
    const float gradient = length(g);
    return (k - 1.f) * k / std::max(gradient, 1e-6f);
}

// The half plane behind a line through `point`: negative on the side opposite `normal`.
inline float halfPlane(Vec2 p, Vec2 point, Vec2 normal) {
    return dot(p - point, normal) / length(normal);
}

// An arc of a circle outline with round ends, from angle `from` to angle `to` in radians
// (0 points right; with y down, angles grow clockwise), going clockwise.
class Arc {
  public:
    Arc(Vec2 centre, float radius, float halfThickness, float from, float to);
    float operator()(Vec2 p) const;

  private:
    Vec2 centre_;
    float radius_;
    float halfThickness_;
    Vec2 start_;  // unit directions of the two ends
    Vec2 end_;
    bool wide_;  // the arc spans more than half a circle
};

// An ellipse turned by `turn` about its centre.
inline float rotatedEllipse(Vec2 p, Vec2 centre, Vec2 radii, const Rotation& turn) {
    return ellipse(centre + turn.inverse()(p - centre), centre, radii);
}

// Any simple polygon (convex or not), exact distance.
float polygon(Vec2 p, std::span<const Vec2> vertices);

// Polygon helpers: vertices of a regular polygon and of a star around a centre. The first
// vertex points up.
std::vector<Vec2> regularPolygon(Vec2 centre, float radius, int sides, float turn = 0.f);
std::vector<Vec2> star(Vec2 centre, float outer, float inner, int points);
// A heart whose width is about 2 * radius, centred on `centre`.
std::vector<Vec2> heart(Vec2 centre, float radius);

inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float intersect(float a, float b) {
    return std::max(a, b);
}
inline float subtract(float from, float cut) {
    return std::max(from, -cut);
}

}  // namespace assets::sdf
