#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A player that taps the real game scene at random: balls, item buttons, the pause button, the
// back and L keys, the buttons of every screen and dialog, in bursts of events a few frames (or
// none) apart, so that taps land on transitions and animations. After each burst it lets the
// game idle for three seconds and checks what must then hold:
// - no removal effect is still switched on;
// - with the game screen on top: every ball drawn is in the grid and at rest on its cell, the
//   touch counter is 0 and no other screen is up;
// - on the pause screen the counter is 1; on the menu it is 0, the game screen is gone and the
//   menu takes taps;
// - nothing was logged as an error;
// - every game that ended has a record that the verifier replays to the score the game shows.
namespace game_test {

struct RandomPlayOptions {
    std::uint64_t seed = 1;
    long events = 3000;
    // Frames of idling before each check (three seconds).
    int restFrames = 90;
    // A burst holds this many events, at random.
    int burstMin = 6;
    int burstMax = 16;
    // Percentage of bursts that only play the board (no pause, back or L key, no stray taps
    // meant for other screens).
    int playShare = 50;
    // Stop after this many faults.
    std::size_t maxFaults = 10;
};

struct RandomPlayReport {
    long events = 0;
    long frames = 0;
    long checks = 0;
    long starts = 0;    // games started (from the menu, restarts, continues)
    long removals = 0;  // taps that raised the score
    long gameOvers = 0;
    // Records of ended games replayed by the verifier to the game's own score and board.
    long recordsVerified = 0;
    long pushes = 0;              // removals that emptied a column (seen while their push was due)
    std::size_t mostBalls = 0;    // pooled balls at the largest
    std::size_t mostEffects = 0;  // pooled effects at the largest
    // What was wrong, with the event after which it was found.
    std::vector<std::string> faults;
};

RandomPlayReport playRandomly(const RandomPlayOptions& options);

}  // namespace game_test
