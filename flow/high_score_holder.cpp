/*
 * Keeps the best score of each mode in memory, loading the stored values once at construction and
 * writing one back only when it is beaten. Both vectors are indexed by mode number.
 */
#include "flow/high_score_holder.hpp"

#include <stdexcept>

#include "common/modes.hpp"
#include "persistence/guarded_prefs.hpp"

single_instance::Plain<HighScoreHolder> HighScoreHolder::instance;

namespace {
std::size_t modeIndex(std::int32_t mode) {
    if (modes::find(mode) == nullptr) {
        throw std::out_of_range("HighScoreHolder: no mode " + std::to_string(mode));
    }
    return static_cast<std::size_t>(mode);
}
}  // namespace

HighScoreHolder::HighScoreHolder()
    : highScores(modes::all().size(), 0), modeNames(modes::all().size()) {
    for (const modes::ModeInfo& mode : modes::all()) {
        const auto index = static_cast<std::size_t>(mode.number);
        // Mode numbers must run from 0 to the table's size minus one. at() throws for one outside,
        // before the unchecked writes and reads below use the index.
        modeNames.at(index) = mode.key;
        highScores[index] = GuardedPrefs::GetInt(modeNames[index], 0);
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
    // A tie changes nothing: with a best of 100, a score of 100 returns false and 101 is stored.
    if (highScores[index] >= score) {
        return false;
    }
    highScores[index] = score;
    GuardedPrefs::SetInt(modeNames[index], score);
    return true;
}
