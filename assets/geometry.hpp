#pragma once

#include <algorithm>
#include <cmath>

namespace assets {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vec2 operator*(float s, Vec2 a) {
    return {a.x * s, a.y * s};
}
constexpr float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
constexpr float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
inline float length(Vec2 a) {
    return std::sqrt(dot(a, a));
}

// Rotation by an angle in radians; with y pointing down a positive angle turns clockwise.
inline Vec2 rotate(Vec2 v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A rotation worked out once, for shapes evaluated at every pixel.
struct Rotation {
    float c = 1.f;
    float s = 0.f;

    explicit Rotation(float radians) : c(std::cos(radians)), s(std::sin(radians)) {}
    Vec2 operator()(Vec2 v) const { return {v.x * c - v.y * s, v.x * s + v.y * c}; }
    Rotation inverse() const {
        Rotation r(0.f);
        r.c = c;
        r.s = -s;
        return r;
    }
};

// An axis-aligned box in pixels, used to limit the pixels a shape can touch.
struct Box {
    float x0 = 0.f;
    float y0 = 0.f;
    float x1 = 0.f;
    float y1 = 0.f;

    static constexpr Box around(Vec2 c, float rx, float ry) {
        return {c.x - rx, c.y - ry, c.x + rx, c.y + ry};
    }
    constexpr Box grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    constexpr Box moved(Vec2 by) const { return {x0 + by.x, y0 + by.y, x1 + by.x, y1 + by.y}; }
};

inline Box unite(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

constexpr float kPi = 3.14159265358979323846f;

}  // namespace assets
