/*
 * Each Play method reads the sound switch when it is called and, with sound on, starts a task that
 * waits for the next frame and then hands a clip to playClip. Colour and interface requests carry
 * only their number and look the clip up after the wait, while a feedback request looks it up
 * first and carries the clip along. An index out of range, an empty slot or a missing audio source
 * ends in silence, not in an error.
 */
#include "audio/audio_manager.hpp"

#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
#include "engine/audio_source.hpp"
#include "engine/game_object.hpp"
#include "persistence/settings_manager.hpp"

engine::Handle<AudioManager> AudioManager::instance;

namespace {

// The clip at `index`, or nullptr when there is none.
template <class Clips>
engine::AudioClipPtr clipAt(const Clips& clips, std::int32_t index) {
    // The sign is tested first, because a negative index would turn into a huge one in the cast.
    // With six clips, index 5 is the last that passes.
    if (index < 0 || static_cast<std::size_t>(index) >= clips.size()) {
        return nullptr;
    }
    return clips[static_cast<std::size_t>(index)];
}

}  // namespace

AudioManager& AudioManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::AudioManager);
}

void AudioManager::awake() {
    instance = this;
    mainAudioSource = getComponent<engine::AudioSource>();
}

void AudioManager::PlayColorSound(std::int32_t colorNumber) {
    const SettingsManager& settings = SettingsManager::Instance();
    if (!settings.sound_enabled_) {
        return;
    }
    startTask(PlayColorSoundTask(this, colorNumber));
}

void AudioManager::PlayUiSound(UISoundType type) {
    const SettingsManager& settings = SettingsManager::Instance();
    if (enumValue(type) > enumValue(UISoundType::Horizontal)) {
        return;
    }
    if (!settings.sound_enabled_) {
        return;
    }
    startTask(PlayUiSoundTask(this, type));
}

void AudioManager::PlayFeedbackSound(FeedbackSound type) {
    const SettingsManager& settings = SettingsManager::Instance();
    // Looked up before the task is started, so a request without a clip costs no task.
    const engine::AudioClipPtr clip = clipAt(feedback_sounds_, enumValue(type));
    if (!clip || !settings.sound_enabled_) {
        return;
    }
    startTask(PlayClipTask(this, clip));
}

engine::Task AudioManager::PlayClipTask(engine::Handle<AudioManager> manager,
                                        engine::AudioClipPtr clip) {
    co_await engine::nextFrame();
    if (AudioManager* m = manager.get()) {
        m->playClip(clip);
    }
}

engine::Task AudioManager::PlayColorSoundTask(engine::Handle<AudioManager> manager,
                                              std::int32_t colorNumber) {
    co_await engine::nextFrame();
    // The manager can be gone after the wait, so the task holds a handle and asks it again instead
    // of keeping a plain pointer.
    if (AudioManager* m = manager.get()) {
        m->playClip(clipAt(m->soundsByColor, colorNumber));
    }
}

engine::Task AudioManager::PlayUiSoundTask(engine::Handle<AudioManager> manager, UISoundType type) {
    co_await engine::nextFrame();
    if (AudioManager* m = manager.get()) {
        m->playClip(clipAt(m->sound_by_ui, enumValue(type)));
    }
}

void AudioManager::playClip(const engine::AudioClipPtr& clip) {
    engine::AudioSource* source = mainAudioSource.get();
    // The one place where a missing clip is dropped; the colour and interface tasks pass on what
    // clipAt returns without testing it.
    if (clip && source != nullptr) {
        source->playOneShot(clip);
    }
}
