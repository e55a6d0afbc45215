/*
 * Turns a component's play and stop calls into requests to the runtime's audio device. The source
 * id is fetched by the first play that is allowed, kept for later calls and given back in the
 * destructor. device_ is set whenever hasSource_ is true, which stop() and isPlaying() rely on.
 */
#include "engine/audio_source.hpp"

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"

namespace engine {

AudioSource::~AudioSource() {
    if (hasSource_ && device_ != nullptr) {
        device_->releaseSource(source_);
    }
}

AudioDevice* AudioSource::device() const {
    Scene* s = scene();
    return s != nullptr ? &s->runtime().audio() : nullptr;
}

bool AudioSource::ensureSource() {
    if (!isActiveAndEnabled()) {
        logWarning("an audio source that is not active and enabled cannot play");
        return false;
    }
    if (!hasSource_) {
        device_ = device();
        if (device_ == nullptr) {
            return false;
        }
        source_ = device_->createSource();
        hasSource_ = true;
    }
    return true;
}

void AudioSource::play() {
    if (ensureSource()) {
        device_->play(source_, clip_, loop_, volume_);
        mayBePlaying_ = true;
    }
}

void AudioSource::stop() {
    if (hasSource_) {
        device_->stop(source_);
        mayBePlaying_ = false;
    }
}

bool AudioSource::isPlaying() const {
    return hasSource_ && device_->isPlaying(source_);
}

void AudioSource::playOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (clip && ensureSource()) {
        device_->playOneShot(source_, clip, volume_ * volumeScale);
        mayBePlaying_ = true;
    }
}

void AudioSource::onDisable() {
    // The flag stays set after a clip has run out, so this may stop a source already silent; one
    // that has played nothing sends no request.
    if (mayBePlaying_) {
        stop();
    }
}

}  // namespace engine
