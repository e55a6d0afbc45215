// libFuzzer target: the saved game's stream reader and the Base64 text reader must never crash,
// hang or read outside their input, and what the stream reader accepts must survive a rewrite.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/log.hpp"
#include "persistence/save_data.hpp"
#include "persistence/save_stream.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    auto result = persistence::readSaveStream(bytes);
    if (result.info) {
        auto again = persistence::readSaveStream(persistence::writeSaveStream(*result.info));
        if (!again.info || !(*again.info == *result.info)) {
            std::abort();
        }
    }
    persistence::decodeSaveData(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
