/*
 * Converts colours so that tests can measure how different they look, normally and under a
 * colour-vision deficiency. toLab and simulate both undo the sRGB curve first, since their
 * matrices hold for linear light. simulate encodes its result again, so it can be passed to toLab,
 * and two Lab values then go to deltaE.
 */
#include "tests/assets/color_science.hpp"

#include <algorithm>
#include <cmath>

namespace colortest {
namespace {

double toLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The clamp is needed because simulate can leave the range 0 to 1: pure green under Protan gives
// red 1.052583 and blue -0.048116, which become 1 and 0.
double toGamma(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// The straight line replaces the cube root near zero. Black gives 16/116, so l comes out as 116 *
// 16/116 - 16 = 0.
double labF(double t) {
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

}  // namespace

Lab toLab(const assets::Color& c) {
    const double r = toLinear(c.r);
    const double g = toLinear(c.g);
    const double b = toLinear(c.b);
    // Dividing by the white point brings x and z of white to about 1, like y, so greys get a and b
    // close to 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    return {116.0 * labF(y) - 16.0, 500.0 * (labF(x) - labF(y)), 200.0 * (labF(y) - labF(z))};
}

double deltaE(const Lab& x, const Lab& y) {
    return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) +
                     (x.b - y.b) * (x.b - y.b));
}

assets::Color simulate(const assets::Color& c, Vision vision) {
    // Each row of the three matrices sums to 1 within rounding, which keeps greys grey; changed
    // coefficients must keep that sum.
    static constexpr double kProtan[3][3] = {{0.152286, 1.052583, -0.204868},
                                             {0.114503, 0.786281, 0.099216},
                                             {-0.003882, -0.048116, 1.051998}};
    static constexpr double kDeutan[3][3] = {{0.367322, 0.860646, -0.227968},
                                             {0.280085, 0.672501, 0.047413},
                                             {-0.011820, 0.042940, 0.968881}};
    static constexpr double kTritan[3][3] = {{1.255528, -0.076749, -0.178779},
                                             {-0.078411, 0.930809, 0.147602},
                                             {0.004733, 0.691367, 0.303900}};
    const double(*m)[3] = nullptr;
    switch (vision) {
        case Vision::Normal:
            return c;
        case Vision::Protan:
            m = kProtan;
            break;
        case Vision::Deutan:
            m = kDeutan;
            break;
        case Vision::Tritan:
            m = kTritan;
            break;
    }
    const double in[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = toGamma(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]);
    }
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]),
            c.a};
}

}  // namespace colortest
