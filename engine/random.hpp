#pragma once

#include <cstdint>

namespace engine {

// A stream of uniform random numbers as a plain value: xoshiro256** seeded through splitmix64,
// small, fast and the same sequence for a seed on every platform and compiler. The process-wide
// source below is one of these; a game record's replay keeps its own.
class RandomStream {
  public:
    explicit constexpr RandomStream(std::uint64_t seed = 0x5eed) { reseed(seed); }

    constexpr void reseed(std::uint64_t value) {
        for (auto& word : s_) {
            value += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = value;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }

    // The next raw 64-bit value.
    constexpr std::uint64_t next() {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // Uniform integer in [min, max); min when max <= min.
    constexpr int range(int min, int max) {
        if (max <= min) {
            return min;
        }
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        // Rejection sampling removes the modulo bias.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t r = next();
        while (r >= limit) {
            r = next();
        }
        return static_cast<int>(min + static_cast<std::int64_t>(r % span));
    }

    // Uniform float in [0, 1): 24 random bits give every float of [0, 1) with step 2^-24.
    constexpr float value() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }

  private:
    static constexpr std::uint64_t rotl(std::uint64_t x, int k) {
        return (x << k) | (x >> (64 - k));
    }
    std::uint64_t s_[4]{};
};

// The process-wide source of uniform random numbers: the colours of the board's new balls. The
// game seeds it at the start of every board (a new game, a continue), so a game's balls follow
// from its seed alone. Nothing that only shows (shakes, particles) draws from it.
struct Random {
    // Seeds the run: the source and the sequence of board seeds below.
    static void seed(std::uint64_t seed);
    // Restarts the source alone from a board's seed (the game does at every new board); the
    // sequence of board seeds goes on.
    static void seedBoard(std::uint64_t seed);
    // Uniform integer in [min, max); min when max <= min.
    static int range(int min, int max);
    // Uniform float in [0, 1).
    static float value();
    // The next raw 64-bit value.
    static std::uint64_t next();
    // Seeds for the boards of a run, one per call: the first after seed() is that seed itself
    // (so the first board of a seeded run draws what it always drew), the later ones follow from
    // it alone. They never draw from the source.
    static std::uint64_t nextBoardSeed();
};

}  // namespace engine
