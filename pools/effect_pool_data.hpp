#pragma once

#include <cstdint>

#include "common/game_enums.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/particle_effect.hpp"

// The key of a pooled object.
class IPoolData {
  public:
    virtual ~IPoolData() = default;
    virtual void SetPoolKey() = 0;
    virtual std::int32_t GetPoolKey() const = 0;
};

// Added by the pool to every effect it makes: what the effect is, and its particle effect.
class EffectPoolData : public engine::Component, public IPoolData {
  public:
    PoolType type_ = PoolType::effect;
    std::int32_t sub_type_ = 0;
    std::int32_t key_ = 0;
    engine::Handle<engine::ParticleEffect> ps_;
    // Its place in the pool's list of effects, set by the pool; -1 for none.
    std::int32_t poolIndex_ = -1;

    // Gives the object the next pool key (PoolManager::poolkey_ 1, 2, 3, ...) unless it has one.
    void SetPoolKey() override;
    std::int32_t GetPoolKey() const override { return key_; }

  protected:
    // Looks up the particle effect and makes it switch its object off when it has finished, so
    // the effect is free again.
    void start() override;
    // An effect cut short by its parent (a removed ball, the game screen) being switched off
    // never finishes, so it switches its own object off here: it is free again at once. Either
    // way the pool is told it is free.
    void onDisable() override;
};
