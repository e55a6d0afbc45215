/*
 * Imitates a video advertisement SDK with the house-advertisement card. Initialize must come
 * before Show, otherwise the show is reported as failed. All calls share one static state, which
 * also records the last placement asked for, even when nothing could be shown.
 */
#include "services/video_ad_sdk.hpp"

#include <optional>

#include "services/house_ad_card.hpp"

namespace {

VideoAdSdk::State& sdk() {
    static VideoAdSdk::State state;
    return state;
}

std::optional<HouseAdCard::Kind> cardFor(std::string_view placementId) {
    if (placementId == VideoAdSdk::kRewardedPlacement) {
        return HouseAdCard::Kind::Rewarded;
    }
    if (placementId == VideoAdSdk::kVideoPlacement) {
        return HouseAdCard::Kind::Video;
    }
    return std::nullopt;
}

}  // namespace

bool VideoAdSdk::IsSupported() {
    return sdk().supported;
}

void VideoAdSdk::SetSupported(bool supported) {
    sdk().supported = supported;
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
    // Copied because the card may answer after Show has returned, when the caller's options can be
    // gone.
    const auto report = options.resultCallback;
    const std::optional<HouseAdCard::Kind> kind = cardFor(placementId);
    HouseAdCard* card = HouseAdCard::Instance.get();
    // The tests run left to right, so the placement and the card are known to exist before they
    // are used. The card's true becomes Finished and its false Skipped.
    const bool shown =
        s.initialized && kind && card != nullptr && card->Show(*kind, [report](bool completed) {
            if (report) {
                report(completed ? ShowResult::Finished : ShowResult::Skipped);
            }
        });
    if (!shown && report) {
        report(ShowResult::Failed);
    }
}

VideoAdSdk::State& VideoAdSdk::StateForTests() {
    return sdk();
}

void VideoAdSdk::resetForTests() {
    sdk() = State{};
}
