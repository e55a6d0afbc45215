/*
 * Fills an asset set with the ball pictures, timed on a steady clock, and lists a set's pictures
 * and clips by pointers into it, without copying pixels or samples.
 */
#include "scene/assets/catalog.hpp"

#include <chrono>

#include "scene/assets/balls.hpp"

namespace assets {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// The pointers dangle once the set is destroyed or its balls vector reallocates.
std::vector<NamedImage> AssetSet::namedPictures() const {
    std::vector<NamedImage> out;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        out.push_back({"ball_" + std::to_string(i), &balls[i]});
    }
    return out;
}

// Groups follow one another, so with 6 colour clips the first interface clip is at index 6.
std::vector<const PcmClip*> AssetSet::allClips() const {
    std::vector<const PcmClip*> out;
    for (const auto* group : {&colorSounds, &uiSounds, &music}) {
        for (const PcmClip& c : *group) {
            out.push_back(&c);
        }
    }
    return out;
}

AssetSet generateAssets(GenerationTimes* times) {
    const Clock::time_point start = Clock::now();
    AssetSet set;
    set.balls = makeBallPictures();
    const double pictures = msSince(start);
    if (times != nullptr) {
        times->pictures_ms = pictures;
        times->total_ms = msSince(start);
    }
    return set;
}

}  // namespace assets
