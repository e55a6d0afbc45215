/*
 * Converts sRGB channels to linear light, weighs them into a luminance and compares colours by it.
 */
#include "assets/contrast.hpp"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

float linear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

float relativeLuminance(Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrastRatio(Color a, Color b) {
    const float la = relativeLuminance(a);
    const float lb = relativeLuminance(b);
    // The 0.05 avoids dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color darkMark(Color base) {
    return shade(base, -0.70f);
}

}  // namespace assets
