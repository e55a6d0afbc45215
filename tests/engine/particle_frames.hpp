#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/particle_effect.hpp"

namespace particle_test {

// What a player sees of an effect in one frame, summed over its particles: how many there are,
// where they are, how big and how opaque. Any particle that moved, grew, faded or appeared
// differently changes a sum.
struct Frame {
    std::size_t count = 0;
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
    double alpha = 0.0;
};

inline Frame frameOf(const engine::ParticleEffect& effect) {
    Frame f;
    for (const engine::Particle& p : effect.particles()) {
        ++f.count;
        f.x += p.position.x;
        f.y += p.position.y;
        f.size += p.size;
        f.alpha += p.color.a;
    }
    return f;
}

// The recorded frames against the expected ones, row by row, within float rounding.
inline void expectFrames(const std::vector<Frame>& seen, const std::vector<Frame>& expected) {
    ASSERT_EQ(seen.size(), expected.size());
    const auto near = [](double a, double b) {
        return std::fabs(a - b) <= 2e-3 + 1e-5 * std::fabs(b);
    };
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Frame& s = seen[i];
        const Frame& e = expected[i];
        EXPECT_EQ(s.count, e.count) << "row " << i;
        EXPECT_TRUE(near(s.x, e.x) && near(s.y, e.y) && near(s.size, e.size) &&
                    near(s.alpha, e.alpha))
            << "row " << i << ": " << s.x << ' ' << s.y << ' ' << s.size << ' ' << s.alpha
            << " expected " << e.x << ' ' << e.y << ' ' << e.size << ' ' << e.alpha;
    }
}

}  // namespace particle_test
