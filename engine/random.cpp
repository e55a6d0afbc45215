/*
 * Serves all random draws from one generator state shared by the process. Every draw moves that
 * state on, so the order of calls decides which caller gets which number. Until seed() is called,
 * the sequence starts from a fixed seed.
 */
#include "engine/random.hpp"

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64: small, fast and identical everywhere.
struct Xoshiro {
    std::uint64_t s[4];

    // The mixing turns four different inputs into four different words, so at most one is zero; an
    // all-zero state would yield zeros forever.
    void seed(std::uint64_t value) {
        for (auto& word : s) {
            value += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = value;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t next() {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

Xoshiro& source() {
    static Xoshiro x = [] {
        Xoshiro r{};
        r.seed(0x5eed);
        return r;
    }();
    return x;
}

}  // namespace

void Random::seed(std::uint64_t seed) {
    source().seed(seed);
}

std::uint64_t Random::next() {
    return source().next();
}

int Random::range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Widened first, since max - min can overflow an int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling removes the modulo bias.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For span 10 the six highest 64-bit values are drawn again, which leaves each remainder
    // equally likely.
    std::uint64_t r = next();
    while (r >= limit) {
        r = next();
    }
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    // 24 random bits give every float of [0, 1) with step 2^-24; never 1.
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace engine
