/*
 * Keeps one background track playing on a single registered player. A play request stores its
 * index, then a task swaps the clip on the audio source a frame later. When the clip is absent,
 * the task leaves the index in waiting_, and handing over that track starts the task again.
 */
#include "audio/music_base.hpp"

#include "engine/audio_source.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/settings_manager.hpp"

engine::Handle<MusicBase> MusicBase::Instance;

namespace {
constexpr const char* kLastPlayBgm = "LastPlayBgm";
}

void MusicBase::awake() {
    engine::GameObject* object = gameObject();
    // A root object moves under the main camera before the duplicate check, so a second player is
    // reparented too and then destroyed.
    if (object->parent() == nullptr) {
        if (engine::GameObject* camera = scene()->mainCamera()) {
            object->setParent(camera, false);
            if (engine::LayoutRect* rect = object->rect()) {
                rect->setLocalPosition({0.0f, 0.0f});
            }
        }
    }
    // The game has one scene, so the player naturally lives as long as the process.
    if (MusicBase* first = Instance.get(); first != nullptr && first != this) {
        object->destroy();
        return;
    }
    Instance = this;
}

void MusicBase::PlayBgm(std::int32_t index) {
    // Stored before the switch is checked, so a track asked for with music off is the one
    // RestartBgm later picks.
    GuardedPrefs::SetInt(kLastPlayBgm, index);
    GuardedPrefs::Save();
    if (!SettingsManager::Instance().bgm_enabled_) {
        return;
    }
    startTask(PlayAudioTask(this, index));
}

void MusicBase::RestartBgm() {
    PlayBgm(GuardedPrefs::GetInt(kLastPlayBgm, 0));
}

void MusicBase::setTrack(std::int32_t index, engine::AudioClipPtr clip) {
    if (index < 0) {
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    // Tracks may arrive in any order: slot 2 on an empty list makes three slots, with 0 and 1
    // null, which PlayAudioTask treats as not made.
    if (music.size() <= slot) {
        music.resize(slot + 1);
    }
    music[slot] = std::move(clip);
    // Negative indices have returned above, so the idle value -1 can't match. With music off the
    // wait is dropped, but the clip stays in its slot for a later request.
    if (waiting_ == index) {
        waiting_ = -1;
        if (SettingsManager::Instance().bgm_enabled_) {
            startTask(PlayAudioTask(this, index));
        }
    }
}

void MusicBase::BgmStop() {
    waiting_ = -1;
    if (engine::AudioSource* source = audio_source_.get()) {
        source->stop();
    }
}

engine::Task MusicBase::PlayAudioTask(engine::Handle<MusicBase> player, std::int32_t index) {
    co_await engine::nextFrame();
    // The player may be destroyed during the frame spent suspended, so the handle is resolved only
    // after it.
    MusicBase* self = player.get();
    if (self == nullptr) {
        co_return;
    }
    engine::AudioSource* source = self->audio_source_.get();
    if (source == nullptr) {
        engine::logWarning("MusicBase: no audio source");
        co_return;
    }
    source->stop();
    source->setLoop(true);
    // A newer request replaces an older wait: if track 1 was awaited and 0 is now played, handing
    // over 1 just fills its slot.
    self->waiting_ = -1;
    if (index < 0 || static_cast<std::size_t>(index) >= self->music.size() ||
        !self->music[static_cast<std::size_t>(index)]) {
        // Still being made (the page makes it a part at a time between frames): it starts
        // when it is handed over.
        engine::logInfo("MusicBase: music track " + std::to_string(index) + " not made yet");
        source->setClip(nullptr);
        self->waiting_ = index;
        co_return;
    }
    source->setClip(self->music[static_cast<std::size_t>(index)]);
    source->play();
}
