#include "persistence/save_data.hpp"

#include "engine/log.hpp"
#include "persistence/codec.hpp"
#include "persistence/save_stream.hpp"

namespace persistence {
namespace {

// A saved game's stream is a few kilobytes; the serializer's buffer may add zero bytes after it.
constexpr std::size_t kMaxStreamBytes = 1 << 20;

}  // namespace

std::string encodeSaveData(const SaveInfo& info) {
    return base64Encode(writeSaveStream(info));
}

std::optional<SaveInfo> decodeSaveData(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    auto bytes = base64Decode(text, kMaxStreamBytes);
    if (!bytes) {
        engine::logWarning("SaveData is not Base64 text of a saved game; no saved game");
        return std::nullopt;
    }
    SaveStreamResult result = readSaveStream(*bytes);
    if (!result.info) {
        engine::logWarning("SaveData holds no valid saved game (" + result.error +
                           "); no saved game");
    }
    return result.info;
}

}  // namespace persistence
