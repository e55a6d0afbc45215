#pragma once

#include "assets/geometry.hpp"

namespace assets {

// Picture coordinates as fractions of the side, so every picture can be made at any size:
// u(0.5f, 0.5f) is the centre in pixels, u(0.1f) a tenth of the side.
struct Units {
    float side;

    Vec2 operator()(float x, float y) const { return {x * side, y * side}; }
    float operator()(float v) const { return v * side; }
};

}  // namespace assets
