// Saves a new generation of values in a loop until it is killed: five GuardedPrefs integers,
// the generation itself and a saved game whose score is the generation, one save each round.
// Writes one byte to stdout after its first save.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_data.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
        return 2;
    }
    engine::installPrefs(std::make_unique<engine::SqlitePrefStore>(argv[1]));
    SaveInfo game;
    game.current_level_ = 2;
    for (auto& column : game.current_balls_) {
        for (std::size_t y = 0; y < column.size(); ++y) {
            column[y] = BallInfo{static_cast<std::int32_t>(y % 6)};
        }
    }
    std::int32_t generation = GuardedPrefs::GetInt("generation", 0);
    for (bool first = true;; first = false) {
        ++generation;
        for (int k = 0; k < 5; ++k) {
            // Appended, not "k" + ...: g++ 12 misreads that concatenation as an overlapping copy
            // (-Wrestrict).
            GuardedPrefs::SetInt(std::string("k").append(std::to_string(k)), generation);
        }
        game.scores_ = generation;
        GuardedPrefs::SetString("SaveData", persistence::encodeSaveData(game));
        GuardedPrefs::SetInt("generation", generation);
        GuardedPrefs::Save();
        if (first) {
            char ready = 'r';
            if (write(STDOUT_FILENO, &ready, 1) != 1) {
                return 1;
            }
        }
    }
}
