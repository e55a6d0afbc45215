/*
 * Loads the four stored bests once, at construction, then answers from memory and writes to the
 * store when a best is beaten. The mode number indexes both arrays, so its range is checked before
 * either is touched.
 */
#include "flow/high_score_holder.hpp"

#include <stdexcept>

#include "common/mode_keys.hpp"
#include "persistence/guarded_prefs.hpp"

single_instance::Plain<HighScoreHolder> HighScoreHolder::instance;

namespace {
std::size_t modeIndex(std::int32_t mode) {
    if (mode < 0 || mode > 3) {
        throw std::out_of_range("HighScoreHolder: no mode " + std::to_string(mode));
    }
    return static_cast<std::size_t>(mode);
}
}  // namespace

HighScoreHolder::HighScoreHolder()
    : modeNames{mode_keys::kModeNames[0], mode_keys::kModeNames[1], mode_keys::kModeNames[2],
                mode_keys::kModeNames[3]} {
    for (std::size_t i = 0; i < modeNames.size(); ++i) {
        highScores[i] = GuardedPrefs::GetInt(modeNames[i], 0);
    }
}

HighScoreHolder& HighScoreHolder::Instance() {
    return instance.get();
}

void HighScoreHolder::resetForTests() {
    instance.resetForTests();
}

bool HighScoreHolder::created() {
    return instance.isSet();
}

bool HighScoreHolder::updateHighScore(std::int32_t score, std::int32_t mode) {
    const std::size_t index = modeIndex(mode);
    // A tie is no new best: with 150 held, 150 returns false and 151 is stored.
    if (highScores[index] >= score) {
        return false;
    }
    highScores[index] = score;
    GuardedPrefs::SetInt(modeNames[index], score);
    return true;
}
