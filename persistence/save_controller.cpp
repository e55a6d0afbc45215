#include "persistence/save_controller.hpp"

#include <cstdint>
#include <optional>

#include "common/mode_keys.hpp"
#include "engine/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "persistence/codec.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/persistence_links.hpp"
#include "persistence/save_data.hpp"

single_instance::Plain<SaveController> SaveController::instance;

namespace {
constexpr const char* kSaveKey = "SaveData";
// Beside the saved game: its record. A build that does not know the key leaves it alone and
// still reads "SaveData".
constexpr const char* kRecordKey = "SaveRecord";
// A record larger than this is no record the game writes.
constexpr std::size_t kMostRecordBytes = std::size_t{1} << 20;
}  // namespace

SaveController& SaveController::getInstance() {
    return instance.get();
}

void SaveController::resetForTests() {
    instance.resetForTests();
}

void SaveController::loadGame() {
    have_continue_game_data_ = false;
    // Read straight from the platform store: the check entries of the saved game are written
    // but not tested.
    const std::string text = engine::prefs().getString(kSaveKey);
    if (text.empty()) {
        return;
    }
    std::optional<SaveInfo> info = persistence::decodeSaveData(text);
    if (!info) {
        // Not a saved game this build can read: treated as none (the decoder logged why).
        return;
    }
    save_data_ = std::make_unique<SaveInfo>(*info);
    have_continue_game_data_ = true;
    // Checked like every stored value: an edited record reads as none, and the game goes on
    // unrecorded.
    const std::string record = GuardedPrefs::GetString(kRecordKey, "");
    if (!record.empty()) {
        save_record_ = persistence::base64Decode(record, kMostRecordBytes)
                           .value_or(std::vector<std::uint8_t>{});
    }
}

void SaveController::SaveGame() {
    if (save_data_) {
        reset();
    }
    engine::logWarning("SaveGame");
    PersistenceLinks& links = persistenceLinks();
    if (links.timeAttack()) {
        return;
    }
    std::optional<BallInfoGrid> grid = links.boardToSave();
    if (!grid) {
        // No board was ever made: there is no game to save.
        engine::logWarning("SaveGame: no board");
        return;
    }
    auto info = std::make_unique<SaveInfo>();
    info->current_level_ = GuardedPrefs::GetInt(mode_keys::kCurrentMode, 0);
    info->scores_ = links.score();
    info->current_balls_ = *grid;
    save_data_ = std::move(info);

    GuardedPrefs::SetString(kSaveKey, persistence::encodeSaveData(*save_data_));
    save_record_ = links.recordToSave();
    if (!save_record_.empty()) {
        GuardedPrefs::SetString(kRecordKey, persistence::base64Encode(save_record_));
    }
    have_continue_game_data_ = true;
}

void SaveController::reset() {
    engine::logWarning("reset");
    have_continue_game_data_ = false;
    save_data_.reset();
    save_record_.clear();
    GuardedPrefs::DeleteKey(kSaveKey);
    GuardedPrefs::DeleteKey(kRecordKey);
    GuardedPrefs::Save();
}
