#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/game_enums.hpp"
#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"

namespace engine {
class AudioSource;
}

// Plays the sound effects: one clip per ball colour, the five interface sounds and the feedback
// sounds, each one frame
// after it is asked for, on the audio source of its own object, on top of what that source
// plays. Obeys the sound switch of SettingsManager at request time. Registers itself (and takes
// its audio source) in its creation step.
class AudioManager : public engine::Component {
  public:
    static constexpr std::size_t kUiSoundCount = 5;

    // The registered audio manager; UnassignedInstanceError when none is live.
    static AudioManager& Instance();
    // The registered audio manager, or nullptr when none is live (never raises).
    static AudioManager* Registered() { return instance.get(); }

    // Found in the creation step: the audio source on this object.
    engine::Handle<engine::AudioSource> mainAudioSource;
    // Set in the scene: clips by colour number (0 to 5) and by UISoundType (click to Horizontal).
    std::vector<engine::AudioClipPtr> soundsByColor;
    std::array<engine::AudioClipPtr, kUiSoundCount> sound_by_ui{};
    // Set in the scene: clips by FeedbackSound (tick, new_best, bump).
    std::array<engine::AudioClipPtr, static_cast<std::size_t>(FeedbackSound::count)>
        feedback_sounds_{};

    void PlayColorSound(std::int32_t colorNumber);
    // Types above Horizontal (max included) play nothing.
    void PlayUiSound(UISoundType type);
    // A feedback sound, like an interface sound: one frame later, when sound is on; count and
    // other values out of range play nothing.
    void PlayFeedbackSound(FeedbackSound type);

    static engine::Task PlayColorSoundTask(engine::Handle<AudioManager> manager,
                                           std::int32_t colorNumber);
    static engine::Task PlayUiSoundTask(engine::Handle<AudioManager> manager, UISoundType type);
    static engine::Task PlayClipTask(engine::Handle<AudioManager> manager,
                                     engine::AudioClipPtr clip);

  protected:
    void awake() override;

  private:
    void playClip(const engine::AudioClipPtr& clip);

    static engine::Handle<AudioManager> instance;
};
