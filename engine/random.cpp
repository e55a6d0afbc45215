/*
 * Keeps two process-wide streams: one feeds next(), range() and value(), the other yields board
 * seeds. Random::seed() restarts both, while seedBoard() restarts only the first.
 */
#include "engine/random.hpp"

namespace engine {
namespace {

constexpr std::uint64_t kFirstSeed = 0x5eed;

RandomStream& source() {
    static RandomStream stream(kFirstSeed);
    return stream;
}

// The boards' seeds come from a stream of their own, started from the run's seed.
constexpr std::uint64_t kBoardSeedsSalt = 0xb0a2d5eed5ull;
struct BoardSeeds {
    std::uint64_t runSeed = kFirstSeed;
    std::uint64_t handedOut = 0;
    RandomStream stream{kFirstSeed ^ kBoardSeedsSalt};
};

// Built on first use, so board seeds work even if seed() was never called.
BoardSeeds& boardSeeds() {
    static BoardSeeds seeds;
    return seeds;
}

}  // namespace

void Random::seed(std::uint64_t seed) {
    source().reseed(seed);
    boardSeeds() = {seed, 0, RandomStream(seed ^ kBoardSeedsSalt)};
}

void Random::seedBoard(std::uint64_t seed) {
    source().reseed(seed);
}

std::uint64_t Random::nextBoardSeed() {
    BoardSeeds& seeds = boardSeeds();
    // After seed(7) the first call returns 7; later calls draw from the stream.
    if (seeds.handedOut++ == 0) {
        return seeds.runSeed;
    }
    return seeds.stream.next();
}

std::uint64_t Random::next() {
    return source().next();
}

int Random::range(int min, int max) {
    return source().range(min, max);
}

float Random::value() {
    return source().value();
}

}  // namespace engine
