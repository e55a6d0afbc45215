#include "services/video_ad_sdk.hpp"

namespace {
VideoAdSdk::State& sdk() {
    static VideoAdSdk::State state;
    return state;
}
}  // namespace

bool VideoAdSdk::IsSupported() {
    return sdk().supported;
}

void VideoAdSdk::Initialize(std::string_view gameId, bool testMode) {
    State& s = sdk();
    s.initialized = true;
    s.gameId = std::string(gameId);
    s.testMode = testMode;
}

void VideoAdSdk::Show(std::string_view placementId, const ShowOptions& options) {
    State& s = sdk();
    s.lastPlacement = std::string(placementId);
    const ShowResult result = s.initialized ? s.nextResult : ShowResult::Failed;
    if (options.resultCallback) {
        options.resultCallback(result);
    }
}

VideoAdSdk::State& VideoAdSdk::StateForTests() {
    return sdk();
}

void VideoAdSdk::resetForTests() {
    sdk() = State{};
}
