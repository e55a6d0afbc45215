/*
 * Turns a point into a colour. The factories store an origin, a scale and up to four stops; at()
 * reduces the point to one number t and blends the two stops around it. The search runs in list
 * order, so stops must be given by rising position.
 */
#include "assets/paint.hpp"

#include <cmath>

namespace assets {
namespace {

void copyStops(std::initializer_list<Paint::Stop> from, std::array<Paint::Stop, 4>& to,
               int& count) {
    count = 0;
    for (const Paint::Stop& s : from) {
        if (count == static_cast<int>(to.size())) {
            break;
        }
        to[static_cast<std::size_t>(count++)] = s;
    }
    // An empty list becomes one default-coloured stop, because at() needs a count of at least 1.
    if (count == 0) {
        to[0] = {0.f, Color{}};
        count = 1;
    }
}

}  // namespace

Paint Paint::solid(Color c) {
    Paint p;
    p.stops_[0] = {0.f, c};
    p.count_ = 1;
    return p;
}

Paint Paint::linear(Vec2 from, Vec2 to, std::initializer_list<Stop> stops) {
    Paint p;
    p.kind_ = Kind::Linear;
    p.origin_ = from;
    const Vec2 d = to - from;
    const float len2 = dot(d, d);
    // Dividing by the squared length makes t run from 0 to 1: a span from (0, 0) to (10, 0) gives
    // axis (0.1, 0), so x = 5 gives 0.5. Coinciding ends give t = 0 everywhere.
    p.axis_ = len2 > 0.f ? d * (1.f / len2) : Vec2{};
    copyStops(stops, p.stops_, p.count_);
    return p;
}

Paint Paint::radial(Vec2 centre, float radius, std::initializer_list<Stop> stops) {
    Paint p;
    p.kind_ = Kind::Radial;
    p.origin_ = centre;
    p.radius_ = radius > 0.f ? radius : 1.f;
    copyStops(stops, p.stops_, p.count_);
    return p;
}

Color Paint::at(Vec2 p) const {
    if (kind_ == Kind::Solid || count_ == 1) {
        return stops_[0].color;
    }
    const float t = kind_ == Kind::Linear ? dot(p - origin_, axis_) : length(p - origin_) / radius_;
    if (t <= stops_[0].at) {
        return stops_[0].color;
    }
    for (int i = 1; i < count_; ++i) {
        const Stop& a = stops_[static_cast<std::size_t>(i - 1)];
        const Stop& b = stops_[static_cast<std::size_t>(i)];
        if (t <= b.at) {
            const float span = b.at - a.at;
            const float u = span > 0.f ? (t - a.at) / span : 1.f;
            // Smooth the blend so gradients show no visible bands at the stops.
            return mix(a.color, b.color, u * u * (3.f - 2.f * u));
        }
    }
    return stops_[static_cast<std::size_t>(count_ - 1)].color;
}

}  // namespace assets
