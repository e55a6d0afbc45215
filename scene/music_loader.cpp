#include "scene/music_loader.hpp"

#include "audio/music_base.hpp"
#include "engine/game_object.hpp"

namespace game_scene {

void MusicTrackLoader::start() {
    startTask(load(engine::Handle<MusicTrackLoader>(this)));
}

engine::Task MusicTrackLoader::load(engine::Handle<MusicTrackLoader> self) {
    co_await engine::nextFrame();
    if (MusicTrackLoader* loader = self.get()) {
        if (MusicBase* player = loader->getComponent<MusicBase>()) {
            player->music = loader->art_->music();
        }
    }
}

}  // namespace game_scene
