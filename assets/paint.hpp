#pragma once

#include <array>

#include "assets/color.hpp"
#include "assets/geometry.hpp"

namespace assets {

// What a shape is filled with: one colour, or a linear or radial gradient of up to four stops.
class Paint {
  public:
    struct Stop {
        float at;
        Color color;
    };

    static Paint solid(Color c);
    // Runs from `from` (first stop) to `to` (last stop), constant beyond both ends.
    static Paint linear(Vec2 from, Vec2 to, std::initializer_list<Stop> stops);
    // Runs from the centre (first stop) to `radius` (last stop).
    static Paint radial(Vec2 centre, float radius, std::initializer_list<Stop> stops);

    Color at(Vec2 p) const;

  private:
    enum class Kind { Solid, Linear, Radial };
    Kind kind_ = Kind::Solid;
    Vec2 origin_{};
    Vec2 axis_{};  // linear: direction scaled by 1 / length^2; radial: unused
    float radius_ = 1.f;
    std::array<Stop, 4> stops_{};
    int count_ = 1;
};

}  // namespace assets
