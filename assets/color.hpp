#pragma once

#include <algorithm>
#include <cstdint>

namespace assets {

// A straight-alpha colour with channels in 0..1 (sRGB encoded, as pictures are).
struct Color {
    float r = 0.f;
    float g = 0.f;
    float b = 0.f;
    float a = 1.f;

    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// 0xRRGGBB with full opacity.
constexpr Color rgb(std::uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.f,
            static_cast<float>((hex >> 8) & 0xff) / 255.f, static_cast<float>(hex & 0xff) / 255.f,
            1.f};
}

// 0xRRGGBB with the given opacity.
constexpr Color rgba(std::uint32_t hex, float alpha) {
    return rgb(hex).withAlpha(alpha);
}

constexpr Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Towards white (amount > 0) or black (amount < 0), keeping the opacity.
constexpr Color shade(Color c, float amount) {
    const Color target = amount >= 0.f ? Color{1.f, 1.f, 1.f, c.a} : Color{0.f, 0.f, 0.f, c.a};
    return mix(c, target, amount >= 0.f ? amount : -amount);
}

}  // namespace assets
