#include "engine/sdl/mixer_audio_device.hpp"

#include <algorithm>

namespace engine::sdl {

MixerAudioDevice::MixerAudioDevice(std::unique_ptr<MixerAudio> mixer) : mixer_(std::move(mixer)) {}

MixerAudioDevice::~MixerAudioDevice() {
    // Channels stop before their chunks are freed (freeing would stop them too, one by one).
    if (mixer_) {
        mixer_->stopAll();
    }
    chunks_.clear();
}

AudioDevice::SourceId MixerAudioDevice::createSource() {
    const SourceId id = ++next_;
    sources_.emplace(id, Source{});
    return id;
}

void MixerAudioDevice::releaseSource(SourceId source) {
    stop(source);
    sources_.erase(source);
}

MixerAudioDevice::Source* MixerAudioDevice::find(SourceId source) {
    auto it = sources_.find(source);
    return it != sources_.end() ? &it->second : nullptr;
}

Mix_Chunk* MixerAudioDevice::chunkFor(const AudioClipPtr& clip) {
    if (!clip || !mixer_) {
        return nullptr;
    }
    auto it = chunks_.find(clip.get());
    if (it == chunks_.end()) {
        ChunkPtr chunk =
            mixer_->makeChunk(clip->samples(), AudioClip::kSampleRate, clip->channels());
        // A clip that cannot be converted is remembered as such, so it is not retried each time.
        it = chunks_.emplace(clip.get(), Converted{clip, std::move(chunk)}).first;
    }
    return it->second.chunk.get();
}

void MixerAudioDevice::playOneShot(SourceId source, const AudioClipPtr& clip, float volume) {
    Source* s = find(source);
    Mix_Chunk* chunk = chunkFor(clip);
    if (s == nullptr || chunk == nullptr) {
        return;
    }
    std::erase_if(s->oneShots, [this](const MixerAudio::Voice& v) { return !mixer_->playing(v); });
    const MixerAudio::Voice voice = mixer_->start(chunk, false, volume, false);
    if (voice.valid()) {
        s->oneShots.push_back(voice);
    }
}

void MixerAudioDevice::play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) {
    Source* s = find(source);
    if (s == nullptr || !mixer_) {
        return;
    }
    mixer_->stop(s->main);
    s->main = {};
    if (Mix_Chunk* chunk = chunkFor(clip)) {
        s->main = mixer_->start(chunk, loop, volume, true);
    }
}

void MixerAudioDevice::stop(SourceId source) {
    Source* s = find(source);
    if (s == nullptr || !mixer_) {
        return;
    }
    mixer_->stop(s->main);
    s->main = {};
    for (const MixerAudio::Voice& v : s->oneShots) {
        mixer_->stop(v);
    }
    s->oneShots.clear();
}

bool MixerAudioDevice::isPlaying(SourceId source) const {
    auto it = sources_.find(source);
    return it != sources_.end() && mixer_ && mixer_->playing(it->second.main);
}

void MixerAudioDevice::advance(double /*seconds*/) {
    // A converted clip that nothing else holds any more is released once it is silent.
    std::erase_if(chunks_, [this](const auto& entry) {
        const Converted& c = entry.second;
        return c.clip.use_count() == 1 && (!c.chunk || !mixer_->chunkPlaying(c.chunk.get()));
    });
}

}  // namespace engine::sdl
