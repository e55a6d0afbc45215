/*
 * Makes the balls and removal effects in start() and lends them out through GetBall and GetEffect.
 * effects_, effectData_ and madeScales_ run in parallel, so one index names the same effect in all
 * three, and freeEffects_ keeps a bit under that index. The bit is set when an effect is made or
 * reported through effectFreed, and cleared when a request looks at it. Balls have no such list:
 * GetBall walks colors_ for the first one that is switched off.
 */
#include "pools/pool_manager.hpp"

#include <bit>

#include "board/colored_ball.hpp"
#include "common/instance_registry.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "pools/effect_pool_data.hpp"

engine::Handle<PoolManager> PoolManager::Instance;
std::int32_t PoolManager::poolkey_ = 0;

namespace {
// Pool keys count from 1 again in a fresh process.
const single_instance::ResetHook keysFromZero{[] { PoolManager::poolkey_ = 0; }};
}  // namespace

void PoolManager::awake() {
    Instance = this;
}

void PoolManager::start() {
    CreatePoolObject();
}

void PoolManager::CreatePoolObject() {
    // Makes a second call a rebuild: without it new objects would be appended to the old lists,
    // 330 balls instead of 165.
    DestroyPoolObject();
    CreateEffectObject();
    CreateColorObject();
}

void PoolManager::DestroyPoolObject() {
    for (const engine::Handle<engine::ParticleEffect>& effect : effects_) {
        if (engine::ParticleEffect* e = effect.get()) {
            e->gameObject()->destroy();
        }
    }
    // The four effect lists share indexes, so they are emptied together; a leftover free bit would
    // send takeListedFree past the end of effects_. Clearing after the loop also drops bits set by
    // effects that report themselves free while being destroyed.
    effects_.clear();
    effectData_.clear();
    madeScales_.clear();
    freeEffects_.clear();
    for (const engine::Handle<ColoredBall>& ball : colors_) {
        if (ColoredBall* b = ball.get()) {
            b->gameObject()->destroy();
        }
    }
    colors_.clear();
}

void PoolManager::CreateEffectObject() {
    for (std::size_t t = 0; t < effect_templates_.size(); ++t) {
        for (int i = 0; i < kEffectsPerTemplate; ++i) {
            IncreaseEfffect(static_cast<EffectType>(t));
        }
    }
}

void PoolManager::CreateColorObject() {
    for (int i = 0; i < kInitialBalls; ++i) {
        IncreaseColor();
    }
}

engine::ParticleEffect* PoolManager::IncreaseEfffect(EffectType effect_type) {
    const auto index = enumValue(effect_type);
    engine::Scene* where = scene();
    if (where == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= effect_templates_.size()) {
        return nullptr;
    }
    engine::GameObject* copy =
        where->instantiate(effect_templates_[static_cast<std::size_t>(index)], nullptr);
    if (copy == nullptr) {
        return nullptr;
    }
    // The scale is noted here, while the copy has no parent from the pool yet, so no ball's scale
    // is mixed into it.
    engine::Vec2 made{1.0f, 1.0f};
    if (engine::LayoutRect* rect = copy->rect()) {
        rect->setWorldPosition({0.0f, 0.0f});
        made = rect->worldScale();
    }
    EffectPoolData& data = copy->addComponent<EffectPoolData>();
    engine::ParticleEffect* effect = copy->getComponent<engine::ParticleEffect>();
    if (effect == nullptr) {
        return nullptr;
    }
    data.type_ = PoolType::effect;
    data.sub_type_ = index;
    // Switched off while poolIndex_ is still -1, so a report to effectFreed from this call is
    // ignored. The effect is listed below instead, once its entries exist.
    copy->setActive(false);
    data.poolIndex_ = static_cast<std::int32_t>(effects_.size());
    effects_.emplace_back(effect);
    effectData_.emplace_back(&data);
    madeScales_.push_back(made);
    listFree(effects_.size() - 1);
    return effect;
}

void PoolManager::effectFreed(const EffectPoolData& data) {
    if (data.poolIndex_ < 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(data.poolIndex_);
    // The index alone is not proof: after a rebuild, an old effect's late report may carry an
    // index that now belongs to another effect. Only the object still standing at that place is
    // listed.
    if (index < effectData_.size() && effectData_[index].get() == &data) {
        listFree(index);
    }
}

void PoolManager::listFree(std::size_t index) {
    const EffectPoolData* data = effectData_[index].get();
    if (data == nullptr || data->sub_type_ < 0) {
        return;
    }
    const auto kind = static_cast<std::size_t>(data->sub_type_);
    if (freeEffects_.size() <= kind) {
        freeEffects_.resize(kind + 1);
    }
    // Each word covers 64 effects: index 70 is bit 6 of word 1. Setting a bit that is already set
    // changes nothing, so an effect may be reported twice.
    std::vector<std::uint64_t>& bits = freeEffects_[kind];
    const std::size_t word = index / 64;
    if (bits.size() <= word) {
        bits.resize(word + 1);
    }
    bits[word] |= std::uint64_t{1} << (index % 64);
}

std::size_t PoolManager::takeListedFree(std::int32_t kind) {
    if (kind < 0 || static_cast<std::size_t>(kind) >= freeEffects_.size()) {
        return kNone;
    }
    std::vector<std::uint64_t>& bits = freeEffects_[static_cast<std::size_t>(kind)];
    for (std::size_t word = 0; word < bits.size(); ++word) {
        while (bits[word] != 0) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(bits[word]));
            // Clears the lowest set bit: 10100 in binary gives bit 2 and leaves 10000. It goes
            // before the effect is tested, so a stale entry is dropped and the loop must end. A
            // bit is only a hint; the handles and the active flag below decide.
            bits[word] &= bits[word] - 1;
            const std::size_t index = word * 64 + bit;
            const engine::ParticleEffect* effect = effects_[index].get();
            const EffectPoolData* data = effectData_[index].get();
            if (effect != nullptr && data != nullptr && data->type_ == PoolType::effect &&
                data->sub_type_ == kind && !effect->gameObject()->activeSelf()) {
                return index;
            }
        }
    }
    return kNone;
}

ColoredBall* PoolManager::IncreaseColor() {
    engine::Scene* where = scene();
    if (where == nullptr) {
        return nullptr;
    }
    engine::GameObject* copy = where->instantiate(color_, nullptr);
    if (copy == nullptr) {
        return nullptr;
    }
    if (engine::GameObject* parent = color_parent_.get()) {
        copy->setParent(parent, true);
    }
    if (engine::LayoutRect* rect = copy->rect()) {
        rect->setLocalPosition({0.0f, 0.0f});
    }
    ColoredBall* ball = copy->getComponent<ColoredBall>();
    if (ball == nullptr) {
        // A copy without a ColoredBall can't be pooled, so it is removed rather than left in the
        // scene.
        copy->destroy();
        return nullptr;
    }
    copy->setActive(false);
    colors_.emplace_back(ball);
    return ball;
}

ColoredBall* PoolManager::GetBall() {
    ColoredBall* found = nullptr;
    for (const engine::Handle<ColoredBall>& h : colors_) {
        ColoredBall* ball = h.get();
        if (ball != nullptr && !ball->gameObject()->activeSelf()) {
            found = ball;
            break;
        }
    }
    if (found == nullptr) {
        found = IncreaseColor();
        if (found == nullptr) {
            return nullptr;
        }
    }
    // Whatever freed it, nothing of its earlier life goes with it.
    found->endEarlierLife();
    if (engine::Image* image = found->image_color_.get()) {
        image->setEnabled(true);
    }
    // This is what takes the ball: until its flag is on, another GetBall would find the same one.
    found->gameObject()->setActive(true);
    return found;
}

engine::ParticleEffect* PoolManager::GetEffect(EffectType sub_type, engine::GameObject* parent,
                                               engine::Vec2 position) {
    const auto kind = enumValue(sub_type);
    std::size_t index = takeListedFree(kind);
    // Without a listed one, the walk finds out whether the kind has effects at all (and any
    // free one the list missed).
    bool anyOfKind = index != kNone;
    for (std::size_t i = 0; index == kNone && i < effects_.size(); ++i) {
        engine::ParticleEffect* effect = effects_[i].get();
        if (effect == nullptr) {
            continue;
        }
        // An effect that lost its pool data is not one of the kind asked for.
        const EffectPoolData* data = effectData_[i].get();
        if (data == nullptr || data->type_ != PoolType::effect || data->sub_type_ != kind) {
            continue;
        }
        anyOfKind = true;
        if (!effect->gameObject()->activeSelf()) {
            index = i;
        }
    }
    // A kind without a single live effect is not grown here, even if it has a template; growing is
    // for kinds whose effects are all busy.
    if (!anyOfKind) {
        return nullptr;
    }
    if (index == kNone) {
        if (IncreaseEfffect(sub_type) == nullptr) {
            return nullptr;
        }
        // IncreaseEfffect appends, so the new effect is the last one. Its free bit stays set
        // although it is about to be used; takeListedFree drops it later if the effect is still
        // on.
        index = effects_.size() - 1;
    }
    engine::ParticleEffect* free = effects_[index].get();
    if (free->isPlaying()) {
        free->stop();
    }
    // Moved and placed while still off, then switched on: the same result as switching it on
    // first, with one enable notification instead of two passes over the scene.
    engine::GameObject* object = free->gameObject();
    if (parent != nullptr && parent != object->parent()) {
        object->setParent(parent, false);
    }
    if (engine::LayoutRect* rect = object->rect()) {
        // The size it was made with, as a new one would have, whatever the balls it played
        // under did to it (they shrink as they go); so its old place is never looked at.
        const engine::LayoutRect* parentRect = rect->parentRect();
        const engine::Vec2 parentScale =
            parentRect != nullptr ? parentRect->worldScale() : engine::Vec2{1.0f, 1.0f};
        const engine::Vec2 made = madeScales_[index];
        // World scale is parent scale times local scale, so dividing restores the original size:
        // made at 1 under a ball shrunk to 0.5, the effect gets a local scale of 2. A parent scale
        // of 0 can't be divided by and gives 1.
        rect->setLocalScale({parentScale.x != 0.0f ? made.x / parentScale.x : 1.0f,
                             parentScale.y != 0.0f ? made.y / parentScale.y : 1.0f});
        rect->setWorldPosition(position);
    }
    object->setActive(true);
    free->play();
    return free;
}
