/*
 * Requests the music clips and passes each to this object's player through a handle, so a clip
 * that arrives late needs no reference to the loader.
 */
#include "scene/music_loader.hpp"

#include "audio/music_base.hpp"
#include "engine/game_object.hpp"
#include "engine/handle.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"

namespace game_scene {

void MusicTrackLoader::start() {
    engine::Handle<MusicBase> player = getComponent<MusicBase>();
    art_->requestMusic(scene()->runtime().assets(),
                       [player](int track, const engine::AudioClipPtr& clip) {
                           // If the handle yields null by then, the clip is dropped.
                           if (MusicBase* music = player.get()) {
                               music->setTrack(track, clip);
                           }
                       });
}

}  // namespace game_scene
