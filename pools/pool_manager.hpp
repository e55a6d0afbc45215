#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/game_enums.hpp"
#include "engine/component.hpp"
#include "engine/game_object.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/particle_effect.hpp"
#include "engine/template.hpp"

class ColoredBall;
class EffectPoolData;

// The pools of ball objects and removal effects. Everything is made in advance in the start step
// (165 balls, two effects per template) and handed out again and again; an object is free while
// its own active flag is off. A request that finds nothing free makes one more object. The scene
// owns the objects; the lists only refer to them.
class PoolManager : public engine::Component {
  public:
    // The registered pool (written in the creation step, read by callers without a test).
    static engine::Handle<PoolManager> Instance;
    // The class-wide counter of pool keys (EffectPoolData::SetPoolKey); 0 at process start.
    static std::int32_t poolkey_;

    // Set in the scene.
    std::vector<engine::Template> effect_templates_;   // by EffectType
    engine::Template color_;                           // the ball template
    engine::Handle<engine::GameObject> color_parent_;  // where the balls are made

    // A free ball, switched on with its colour image enabled; nullptr when none can be made.
    ColoredBall* GetBall();
    // A free effect of that kind under `parent`, at `position` (canvas), at the world scale it
    // was made with, playing; nullptr when the kind has no effect at all or none can be made.
    engine::ParticleEffect* GetEffect(EffectType sub_type, engine::GameObject* parent,
                                      engine::Vec2 position);

    void CreatePoolObject();
    void DestroyPoolObject();
    void CreateEffectObject();
    void CreateColorObject();
    // Spelled as callers and stored data expect: kept letter for letter, must not be corrected.
    engine::ParticleEffect* IncreaseEfffect(EffectType effect_type);
    ColoredBall* IncreaseColor();

    const std::vector<engine::Handle<engine::ParticleEffect>>& Effects() const { return effects_; }
    // Told by an effect's pool data when its object has been switched off: the effect is free,
    // and the next request of its kind takes it without a walk along the list.
    void effectFreed(const EffectPoolData& data);
    const std::vector<engine::Handle<ColoredBall>>& Colors() const { return colors_; }

    static constexpr int kInitialBalls = 165;
    static constexpr int kEffectsPerTemplate = 2;

  protected:
    void awake() override;
    void start() override;

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The index of the earliest free effect of that kind from the free list, switched off;
    // kNone when the list holds none (entries that are no longer free are dropped on the way).
    std::size_t takeListedFree(std::int32_t kind);
    void listFree(std::size_t index);

    std::vector<engine::Handle<engine::ParticleEffect>> effects_;
    // Free effects by kind, one bit per effect index: the lowest set bit is the earliest free
    // one, the one a walk along the list would find.
    std::vector<std::vector<std::uint64_t>> freeEffects_;
    // The pool data of each effect, beside it (so a request needs no look-up per effect).
    std::vector<engine::Handle<EffectPoolData>> effectData_;
    // The world scale of each effect as it was made, given back at every hand-out.
    std::vector<engine::Vec2> madeScales_;
    std::vector<engine::Handle<ColoredBall>> colors_;
};
