#include "pools/effect_pool_data.hpp"

#include "engine/game_object.hpp"
#include "pools/pool_manager.hpp"

void EffectPoolData::SetPoolKey() {
    if (key_ != 0) {
        return;
    }
    ++PoolManager::poolkey_;
    key_ = PoolManager::poolkey_;
}

void EffectPoolData::onDisable() {
    if (engine::GameObject* object = gameObject(); object != nullptr && object->activeSelf()) {
        object->setActive(false);
    }
}

void EffectPoolData::start() {
    ps_ = engine::Handle<engine::ParticleEffect>(getComponent<engine::ParticleEffect>());
    if (engine::ParticleEffect* ps = ps_.get()) {
        ps->setStopAction(engine::StopAction::Disable);
    }
}
