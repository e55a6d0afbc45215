// Targets: writing plus reading one saved game under 100 us; one GuardedPrefs integer read under
// 2 us.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_data.hpp"
#include "persistence/save_stream.hpp"

namespace {

// A full Hard board: the largest saved game.
SaveInfo fullGame() {
    SaveInfo info;
    info.current_level_ = 2;
    info.scores_ = 123456;
    for (std::size_t x = 0; x < kSavedBoardColumns; ++x) {
        for (std::size_t y = 0; y < kSavedBoardRows; ++y) {
            // Since 7 leaves 1 when divided by 6, the colour is (x + y) % 6: cell (1, 0) gets 1
            // and cell (2, 3) gets 17 % 6 = 5. Neighbours in a row or column therefore differ, and
            // all cells are filled.
            info.current_balls_[x][y] = BallInfo{static_cast<std::int32_t>((x * 7 + y) % 6)};
        }
    }
    return info;
}

// The saved game is built once, outside the timed loop, so an iteration covers one encode and one
// decode of the text form.
void SaveDataWriteRead(benchmark::State& state) {
    const SaveInfo game = fullGame();
    for (auto _ : state) {
        std::string text = persistence::encodeSaveData(game);
        auto back = persistence::decodeSaveData(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(SaveDataWriteRead);

void SaveStreamWriteRead(benchmark::State& state) {
    const SaveInfo game = fullGame();
    for (auto _ : state) {
        auto bytes = persistence::writeSaveStream(game);
        auto back = persistence::readSaveStream(bytes);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(SaveStreamWriteRead);

// GuardedPrefs on the SQLite store of a temporary data directory.
class StoreFixture {
  public:
    StoreFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cb-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string itself, so pattern holds the real path
        // afterwards and must be a mutable buffer. When it fails, dir_ stays empty.
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
        // The store that was installed before is kept here so that the destructor can put it back.
        previous_ = engine::installPrefs(std::make_unique<engine::SqlitePrefStore>(dir_));
        for (int i = 0; i < 20; ++i) {
            GuardedPrefs::SetInt("key" + std::to_string(i), i);
        }
        GuardedPrefs::SetInt("Normal", 4200);
        GuardedPrefs::Save();
    }
    // The earlier store goes back in before the directory is deleted, so GuardedPrefs no longer
    // works on files that are being removed. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    ~StoreFixture() {
        engine::installPrefs(std::move(previous_));
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::PrefStore> previous_;
};

void GuardedPrefsGetInt(benchmark::State& state) {
    StoreFixture store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GuardedPrefs::GetInt("Normal", -1));
    }
}
BENCHMARK(GuardedPrefsGetInt);

// Save is not called in the loop, so this times SetString alone; StoreSaveSaveData adds the Save.
void GuardedPrefsSetSaveData(benchmark::State& state) {
    StoreFixture store;
    const std::string text = persistence::encodeSaveData(fullGame());
    for (auto _ : state) {
        GuardedPrefs::SetString("SaveData", text);
    }
}
BENCHMARK(GuardedPrefsSetSaveData);

// One save of a changed saved game to disk (one transaction, synchronous).
void StoreSaveSaveData(benchmark::State& state) {
    StoreFixture store;
    const std::string text = persistence::encodeSaveData(fullGame());
    int n = 0;
    for (auto _ : state) {
        // The appended digit alternates between 0 and 1, so each save holds a text different from
        // the one before it.
        GuardedPrefs::SetString("SaveData", text + std::to_string(n++ % 2));
        GuardedPrefs::Save();
    }
}
BENCHMARK(StoreSaveSaveData)->Unit(benchmark::kMicrosecond);

}  // namespace
