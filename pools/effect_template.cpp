/*
 * Builds the recipe for a removal burst: each run of the stored function makes a new object with a
 * zero-size rect and a particle effect, and hands it to the caller.
 */
#include "pools/effect_template.hpp"

#include <memory>

#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"

engine::Template makeDestroyEffectTemplate(float boardScale) {
    return engine::Template([boardScale] {
        auto object = std::make_unique<engine::GameObject>("DestroyEffect");
        auto& rect = object->addComponent<engine::LayoutRect>();
        rect.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.setSizeDelta({0.0f, 0.0f});
        auto& effect = object->addComponent<engine::ParticleEffect>();
        // The pool's GetEffect calls play() itself once the object is placed and switched on.
        effect.setPlayOnEnable(false);
        engine::ParticleEffect::Settings& s = effect.settings();
        // A quick burst that is over well before the removed ball is switched off.
        s.duration = 0.1f;
        s.burst = 10;
        s.ratePerSecond = 0.0f;
        s.lifetime = 0.45f;
        // Lengths grow with the board, times and counts do not: a boardScale of 2 gives speed 520.
        s.speed = 260.0f * boardScale;
        s.startSize = 26.0f * boardScale;
        s.endSize = 4.0f * boardScale;
        s.startColor = {1.0f, 0.97f, 0.85f, 1.0f};
        s.endColor = {1.0f, 0.85f, 0.45f, 0.0f};
        s.gravity = 300.0f * boardScale;
        return object;
    });
}
