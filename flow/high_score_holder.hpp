#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/single_instance.hpp"

// The best score of each mode, in memory and in the store under "Easy", "Normal", "Hard" and
// "Time". A plain object made on first use; its constructor loads the stored best scores.
class HighScoreHolder {
  public:
    HighScoreHolder();

    // The single holder, made (and loaded) on first use.
    static HighScoreHolder& Instance();
    // Tests only: the next Instance() makes and loads a fresh holder. A reference taken before
    // is not valid afterwards.
    static void resetForTests();
    static bool created();

    const std::array<std::int32_t, 4>& HighScores() const { return highScores; }
    const std::array<std::string, 4>& ModeNames() const { return modeNames; }

    // Raises the best of `mode` to `score` when `score` is higher, stores it and returns true.
    // `mode` must be 0 to 3 (std::out_of_range otherwise).
    bool updateHighScore(std::int32_t score, std::int32_t mode);
    // Called after a successful sign-in to the game services; does nothing.
    void ReportAllScores() {}

  private:
    std::array<std::int32_t, 4> highScores{};
    std::array<std::string, 4> modeNames;

    static single_instance::Plain<HighScoreHolder> instance;
};
