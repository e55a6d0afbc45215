#pragma once

namespace test_support {

// What a new process starts with: no single instances made (best scores, saved game, screen
// stack, board geometry, advertisement and leaderboard wrappers), nobody signed in, a fresh
// advertising package, video SDK and game-services provider, pool keys from zero and the stored
// values' own random source. Test scenes call it when they are made and when they go.
void startProcessAfresh();

}  // namespace test_support
