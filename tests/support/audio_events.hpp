#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.hpp"

namespace test_support {

// Clip names of the recorded audio requests of one kind, in order, from frame `fromFrame` on.
inline std::vector<std::string> clipsPlayed(const engine::HeadlessAudioDevice& audio,
                                            engine::HeadlessAudioDevice::Kind kind,
                                            std::int64_t fromFrame = 0) {
    std::vector<std::string> names;
    for (const auto& event : audio.events()) {
        if (event.kind == kind && event.frame >= fromFrame) {
            names.push_back(event.clip);
        }
    }
    return names;
}

}  // namespace test_support
