#pragma once

namespace test_support {

// What a new process starts with: every process-wide instance the program links dropped (best
// scores, saved game, screen stack, board geometry, advertisement and leaderboard wrappers),
// nobody signed in, a fresh advertising package, video SDK and game-services provider, pool keys
// from zero and the stored values' own random source. Each of them registers its own reset
// (common/instance_registry.hpp). Test scenes call it when they are made and when they go.
void startProcessAfresh();

}  // namespace test_support
