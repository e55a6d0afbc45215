// A long game of random taps and keys on the real scene, checked whenever it has idled.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/scene/random_play.hpp"

namespace {

// Two players: one that mostly plays long games (columns empty and are pushed), one that mostly
// wanders between the screens with taps that land as they change.
struct Player {
    const char* name;
    int playShare;
    long minPushes;  // removals that emptied a column, at the least
};

class RandomPlay : public ::testing::TestWithParam<Player> {};

TEST_P(RandomPlay, ThousandsOfRandomEventsLeaveEveryScreenSound) {
    constexpr long kEvents = 5000;
    const game_test::RandomPlayReport report =
        game_test::playRandomly({.seed = 9, .events = kEvents, .playShare = GetParam().playShare});
    EXPECT_EQ(report.faults, std::vector<std::string>{});
    // The run is only worth something when it played: games, removals, pushes and game overs.
    EXPECT_EQ(report.events, kEvents);
    EXPECT_GT(report.starts, 20);
    EXPECT_GT(report.removals, 200);
    EXPECT_GT(report.gameOvers, 10);
    // Most game overs end a recorded game (the rest are the card raised again by L).
    EXPECT_GT(report.recordsVerified, 5);
    EXPECT_GE(report.pushes, GetParam().minPushes);
    // Balls and effects are handed out again rather than made anew.
    EXPECT_LE(report.mostBalls, 3u * 165u);
    EXPECT_LE(report.mostEffects, 200u);
    std::cout << report.events << " events, " << report.frames << " frames, " << report.checks
              << " checks, " << report.starts << " game starts, " << report.removals
              << " removals, " << report.gameOvers << " game overs, " << report.recordsVerified
              << " records verified, " << report.pushes << " pushes; pooled balls "
              << report.mostBalls << ", effects " << report.mostEffects << "\n";
}

INSTANTIATE_TEST_SUITE_P(Players, RandomPlay,
                         ::testing::Values(Player{"LongGames", 80, 3}, Player{"Wandering", 20, 1}),
                         [](const ::testing::TestParamInfo<Player>& info) {
                             return info.param.name;
                         });

}  // namespace
