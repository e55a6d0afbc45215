#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "persistence/save_info.hpp"

namespace persistence {

// The text stored under "SaveData": standard Base64 ("=" padded, one line) of the save stream.
std::string encodeSaveData(const SaveInfo& info);

// The saved game in `text`, or none (with a warning in the log) when the text is not Base64 or
// does not hold a valid saved game. Empty text is no saved game without a warning.
std::optional<SaveInfo> decodeSaveData(std::string_view text);

}  // namespace persistence
