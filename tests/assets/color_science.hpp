#pragma once

#include "assets/color.hpp"

namespace colortest {

struct Lab {
    double l, a, b;
};

// CIELAB (D65) of an sRGB colour.
Lab toLab(const assets::Color& c);

// CIE76 colour difference: about 2.3 is just noticeable, above 20 clearly different.
double deltaE(const Lab& x, const Lab& y);

enum class Vision { Normal, Protan, Deutan, Tritan };

// How a colour looks with full dichromacy of the given kind (Machado, Oliveira and Fernandes,
// 2009, severity 1), applied in linear RGB.
assets::Color simulate(const assets::Color& c, Vision vision);

}  // namespace colortest
