/*
 * Reports an effect back to its pool whenever it is switched off, and numbers pooled objects on
 * request.
 */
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
    engine::GameObject* object = gameObject();
    if (object == nullptr) {
        return;
    }
    // The own flag is still set when only a parent went off, and the pool passes over effects
    // whose own flag is set.
    if (object->activeSelf()) {
        object->setActive(false);
    }
    if (PoolManager* pool = PoolManager::Instance.get()) {
        pool->effectFreed(*this);
    }
}

void EffectPoolData::start() {
    ps_ = engine::Handle<engine::ParticleEffect>(getComponent<engine::ParticleEffect>());
    if (engine::ParticleEffect* ps = ps_.get()) {
        ps->setStopAction(engine::StopAction::Disable);
    }
}
