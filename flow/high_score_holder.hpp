#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/single_instance.hpp"

// The best score of each mode, in memory and in the store under the mode's key ("Easy",
// "Normal", "Hard", "Time"), indexed by the mode's number. A plain object made on first use; its
// constructor loads the stored best scores.
class HighScoreHolder {
  public:
    HighScoreHolder();

    // The single holder, made (and loaded) on first use.
    static HighScoreHolder& Instance();
    // Tests only: the next Instance() makes and loads a fresh holder. A reference taken before
    // is not valid afterwards.
    static void resetForTests();
    static bool created();

    const std::vector<std::int32_t>& HighScores() const { return highScores; }
    const std::vector<std::string>& ModeNames() const { return modeNames; }

    // Raises the best of `mode` to `score` when `score` is higher, stores it and returns true.
    // `mode` must be a mode of the table (std::out_of_range otherwise).
    bool updateHighScore(std::int32_t score, std::int32_t mode);
    // Called after a successful sign-in to the game services; does nothing.
    void ReportAllScores() {}

  private:
    std::vector<std::int32_t> highScores;
    std::vector<std::string> modeNames;

    static single_instance::Plain<HighScoreHolder> instance;
};
