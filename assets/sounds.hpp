#pragma once

#include <string_view>

#include "assets/pcm.hpp"

namespace assets {

// Interface sounds, by `UISoundType` value.
inline constexpr int kUiSoundCount = 5;

// The sound of removing a group of one colour (0..5): a short pop and a chime, each colour on
// its own note of a major pentatonic scale, so quick removals always sound well together.
Signal renderColorSound(int colorNumber);
PcmClip makeColorSound(int colorNumber);

// The interface sounds by `UISoundType` value: 0 click, 1 hide, 2 show, 3 bomb, 4 Horizontal.
Signal renderUiSound(int type);
PcmClip makeUiSound(int type);

// The clip names: "color_0".."color_5" and the `UISoundType` names.
std::string_view uiSoundName(int type);

// The game's feedback sounds, by `FeedbackSound` value: 0 "tick" (each of the last seconds of a
// Time game), 1 "new_best" (a new best score), 2 "bump" (a tap on a ball that has no group).
inline constexpr int kFeedbackSoundCount = 3;
Signal renderFeedbackSound(int type);
PcmClip makeFeedbackSound(int type);
std::string_view feedbackSoundName(int type);

// Anything out of range renders nothing and makes an empty clip.

}  // namespace assets
