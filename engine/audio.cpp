/*
 * Holds PCM clips and two sound outputs that make no sound themselves. A clip checks its layout
 * once, when built, and then serves samples from its own vector or from storage. The headless
 * device logs requests and counts down main voices in advance(), so isPlaying() changes with frame
 * time. The deferred device hands out its own source ids and keeps each main voice's state until
 * open() creates the real device; from then on it translates ids and forwards calls.
 */
#include "engine/audio.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/time.hpp"

namespace engine {

// samples_ views own_, so own_ must stay declared before it in the class. The clip cannot be
// copied, which keeps the view pointing at its own vector.
AudioClip::AudioClip(std::string name, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels), own_(std::move(samples)), samples_(own_) {
    check();
}

AudioClip::AudioClip(std::string name, int channels, std::shared_ptr<const ClipStorage> storage,
                     std::span<const std::int16_t> samples)
    : name_(std::move(name)), channels_(channels), storage_(std::move(storage)), samples_(samples) {
    check();
}

void AudioClip::check() const {
    // Checked first, because the remainder below and frameCount() both divide by the channel
    // count. Five samples pass as mono, but as stereo leave 5 % 2 = 1 and throw.
    if (channels_ != 1 && channels_ != 2) {
        throw std::invalid_argument("an audio clip is mono or stereo");
    }
    if (samples_.size() % static_cast<std::size_t>(channels_) != 0) {
        throw std::invalid_argument("a stereo clip holds whole sample pairs");
    }
}

std::span<const std::int16_t> AudioClip::samplesAt(std::size_t first,
                                                   std::span<std::int16_t> scratch) const {
    // The size of scratch sets how many samples are wanted. The fallback leaves scratch untouched,
    // so callers must read the returned span; subspan does not check its range, so first plus that
    // size must stay within the clip.
    if (storage_ && storage_->read(first, scratch)) {
        return scratch;
    }
    return samples_.subspan(first, scratch.size());
}

AudioDevice::SourceId HeadlessAudioDevice::createSource() {
    return ++next_;
}

void HeadlessAudioDevice::releaseSource(SourceId source) {
    std::erase_if(main_, [source](const Voice& v) { return v.source == source; });
}

void HeadlessAudioDevice::playOneShot(SourceId source, const AudioClipPtr& clip, float volume) {
    events_.push_back({Kind::OneShot, source, clip ? clip->name() : std::string{}, false, volume,
                       Time::frameCount()});
}

void HeadlessAudioDevice::play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) {
    // Dropping the old voice first keeps at most one entry per source in main_. A null clip
    // therefore just ends what was playing, though the request is still logged.
    releaseSource(source);
    events_.push_back({Kind::Play, source, clip ? clip->name() : std::string{}, loop, volume,
                       Time::frameCount()});
    if (clip) {
        main_.push_back({source, clip->lengthSeconds(), loop});
    }
}

void HeadlessAudioDevice::stop(SourceId source) {
    releaseSource(source);
    events_.push_back({Kind::Stop, source, {}, false, 1.0f, Time::frameCount()});
}

bool HeadlessAudioDevice::isPlaying(SourceId source) const {
    return std::any_of(main_.begin(), main_.end(),
                       [source](const Voice& v) { return v.source == source; });
}

void HeadlessAudioDevice::advance(double seconds) {
    for (Voice& v : main_) {
        if (!v.loop) {
            // Looping voices never count down. A 1.5 second clip has 0.5 left after advance(1.0)
            // and is removed by the next advance(1.0), at -0.5.
            v.remaining -= seconds;
        }
    }
    std::erase_if(main_, [](const Voice& v) { return !v.loop && v.remaining <= 0.0; });
}

void DeferredAudioDevice::open() {
    if (inner_ || !opener_) {
        return;
    }
    // If the opener throws, inner_ stays null and opener_ is kept, so a later open() tries again.
    inner_ = opener_();
    opener_ = nullptr;
    if (!inner_) {
        // After a completed open() inner_ is never null, which is what the other methods test to
        // choose between forwarding and keeping state.
        inner_ = std::make_unique<HeadlessAudioDevice>();
    }
    for (auto& [id, source] : sources_) {
        // Every source made while closed gets its counterpart here, silent ones too, so ids
        // already handed out keep working.
        source.inner = inner_->createSource();
        // A sound played once that began before would start late and out of place.
        if (source.clip && source.loop) {
            inner_->play(source.inner, source.clip, true, source.volume);
        }
        // The opened device now tracks the voice; keeping the clip here would only hold its
        // samples in memory longer.
        source.clip.reset();
    }
}

AudioDevice::SourceId DeferredAudioDevice::createSource() {
    const SourceId id = ++next_;
    // While closed the inner id is a placeholder 0, which open() replaces before anything is
    // forwarded.
    sources_[id].inner = inner_ ? inner_->createSource() : 0;
    return id;
}

void DeferredAudioDevice::releaseSource(SourceId source) {
    const auto it = sources_.find(source);
    if (it == sources_.end()) {
        return;
    }
    if (inner_) {
        inner_->releaseSource(it->second.inner);
    }
    sources_.erase(it);
}

void DeferredAudioDevice::playOneShot(SourceId source, const AudioClipPtr& clip, float volume) {
    const auto it = sources_.find(source);
    if (inner_ && it != sources_.end()) {
        inner_->playOneShot(it->second.inner, clip, volume);
    }
}

void DeferredAudioDevice::play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) {
    const auto it = sources_.find(source);
    if (it == sources_.end()) {
        return;
    }
    if (inner_) {
        inner_->play(it->second.inner, clip, loop, volume);
        return;
    }
    Source& kept = it->second;
    // A null or empty clip is stored as null, which replaces the earlier voice and makes
    // isPlaying() false at once.
    kept.clip = clip && clip->frameCount() > 0 ? clip : nullptr;
    kept.loop = loop;
    kept.volume = volume;
    kept.remaining = kept.clip ? kept.clip->lengthSeconds() : 0.0;
}

void DeferredAudioDevice::stop(SourceId source) {
    const auto it = sources_.find(source);
    if (it == sources_.end()) {
        return;
    }
    if (inner_) {
        inner_->stop(it->second.inner);
    }
    it->second.clip.reset();
}

bool DeferredAudioDevice::isPlaying(SourceId source) const {
    const auto it = sources_.find(source);
    if (it == sources_.end()) {
        return false;
    }
    // While closed, a kept clip is what counts as playing: a loop until it is stopped, replaced or
    // released, a single play until advance() has used up its length.
    return inner_ ? inner_->isPlaying(it->second.inner) : it->second.clip != nullptr;
}

void DeferredAudioDevice::advance(double seconds) {
    if (inner_) {
        inner_->advance(seconds);
        return;
    }
    for (auto& [id, source] : sources_) {
        // The subtraction is reached only for a kept clip that does not loop. A 1 second clip at
        // 0.25 seconds a frame is dropped on the fourth call. The source itself stays in the map,
        // so the iteration remains valid.
        if (source.clip && !source.loop && (source.remaining -= seconds) <= 0.0) {
            source.clip.reset();
        }
    }
}

std::optional<double> DeferredAudioDevice::secondsUntilAdvance() const {
    // While closed no frame is requested for the countdown; it moves on whenever advance() is next
    // called.
    return inner_ ? inner_->secondsUntilAdvance() : std::nullopt;
}

}  // namespace engine
