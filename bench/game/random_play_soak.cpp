// The long run of the random player (see tests/scene/random_play.hpp): as many events as asked,
// checked after each burst, with a summary at the end. Exits 1 when any check failed.
//   random_play_soak [--events N] [--seed S] [--play-share PERCENT]
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tests/scene/random_play.hpp"

int main(int argc, char** argv) {
    game_test::RandomPlayOptions options;
    options.events = 1000000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--events") {
            options.events = value;
        } else if (name == "--seed") {
            options.seed = static_cast<std::uint64_t>(value);
        } else if (name == "--play-share") {
            options.playShare = static_cast<int>(value);
        } else {
            std::cerr << "unknown option " << name << "\n";
            return 2;
        }
    }
    const auto begin = std::chrono::steady_clock::now();
    const game_test::RandomPlayReport report = game_test::playRandomly(options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::cout << "seed " << options.seed << ", play share " << options.playShare
              << "%: " << report.events << " events, " << report.frames << " frames, "
              << report.checks << " checks, " << report.starts << " game starts, "
              << report.removals << " removals, " << report.gameOvers << " game overs, "
              << report.recordsVerified << " records verified, " << report.pushes
              << " pushes; pooled balls at most " << report.mostBalls << ", effects "
              << report.mostEffects << "; " << seconds << " s\n";
    for (const std::string& fault : report.faults) {
        std::cout << "FAULT " << fault << "\n";
    }
    return report.faults.empty() ? 0 : 1;
}
