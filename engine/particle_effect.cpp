#include "engine/particle_effect.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/time.hpp"
#include "engine/visual_changes.hpp"

namespace engine {

namespace {

// Directions for the particles: a table of unit vectors round the circle, so an emission costs
// a look-up instead of a sine and a cosine per particle.
constexpr int kDirections = 1024;
struct DirectionTable {
    Vec2 unit[kDirections];
    DirectionTable() {
        for (int i = 0; i < kDirections; ++i) {
            const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> /
                                static_cast<float>(kDirections);
            unit[i] = {std::cos(angle), std::sin(angle)};
        }
    }
};
const DirectionTable kDirectionTable;

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace

Vec2 ParticleEffect::origin() const {
    const GameObject* object = gameObject();
    return object != nullptr && object->rect() != nullptr ? object->rect()->worldPosition()
                                                          : Vec2{};
}

void ParticleEffect::play() {
    dropPendingBurst();
    particles_.clear();
    playing_ = true;
    elapsed_ = 0.0f;
    emitDebt_ = 0.0f;
    pendingBurst_ = settings_.burst;
    markVisualChange();
}

void ParticleEffect::stop() {
    if (!playing_ && particles_.empty()) {
        return;
    }
    dropPendingBurst();
    playing_ = false;
    particles_.clear();
    markVisualChange();
}

void ParticleEffect::onEnable() {
    if (playOnEnable_) {
        play();
    }
}

void ParticleEffect::onDisable() {
    stop();
}

namespace {
// One step of the effect's xorshift generator, as a fraction in [0, 1).
float nextFraction(std::uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<float>(state >> 40) * (1.0f / 16777216.0f);
}
}  // namespace

void ParticleEffect::dropPendingBurst() {
    if (pendingBurst_ <= 0) {
        return;
    }
    // Three draws a particle, as emit() takes them.
    for (int i = 0; i < pendingBurst_ * 3; ++i) {
        nextFraction(rng_);
    }
    pendingBurst_ = 0;
}

void ParticleEffect::emit(int count) const {
    if (count <= 0) {
        return;
    }
    // The generator and the settings in locals: written through a member, the generator's
    // state would go to memory and back between the draws, and the particle stores would make
    // the settings be read again for every particle.
    std::uint64_t state = rng_;
    const float speed = settings_.speed;
    const float lifetime = settings_.lifetime;
    const float size = settings_.startSize;
    const Color color = settings_.startColor;
    const std::size_t first = particles_.size();
    particles_.resize(first + static_cast<std::size_t>(count));
    Particle* out = particles_.data() + first;
    // In batches: the draws of a batch first, asking for the directions they pick at once, so
    // that the look-ups of the table (rarely in the nearest cache when an effect starts) wait
    // for memory side by side rather than one after another.
    constexpr int kBatch = 16;
    for (int start = 0; start < count; start += kBatch) {
        const int n = std::min(kBatch, count - start);
        int turns[kBatch];
        float speeds[kBatch];
        float lifetimes[kBatch];
        for (int i = 0; i < n; ++i) {
            turns[i] =
                std::min(static_cast<int>(nextFraction(state) * kDirections), kDirections - 1);
            __builtin_prefetch(&kDirectionTable.unit[turns[i]]);
            speeds[i] = speed * (0.5f + 0.5f * nextFraction(state));
            lifetimes[i] = lifetime * (0.75f + 0.25f * nextFraction(state));
        }
        for (int i = 0; i < n; ++i) {
            Particle& p = out[start + i];
            p.velocity = kDirectionTable.unit[turns[i]] * speeds[i];
            p.lifetime = lifetimes[i];
            p.size = size;
            p.color = color;
        }
    }
    rng_ = state;
}

void ParticleEffect::update() {
    if (!playing_) {
        return;
    }
    emitPendingBurst();
    const float dt = Time::deltaTime();
    elapsed_ += dt;
    if (elapsed_ < settings_.duration && settings_.ratePerSecond > 0.0f) {
        emitDebt_ += settings_.ratePerSecond * dt;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        emit(n);
    }
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= settings_.gravity * dt;
        p.position += p.velocity * dt;
        const float t = p.lifetime > 0.0f ? std::min(1.0f, p.age / p.lifetime) : 1.0f;
        p.size = settings_.startSize + (settings_.endSize - settings_.startSize) * t;
        p.color = lerp(settings_.startColor, settings_.endColor, t);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    markVisualChange();
    if (elapsed_ >= settings_.duration && particles_.empty()) {
        playing_ = false;
        if (stopAction_ == StopAction::Disable && gameObject() != nullptr) {
            gameObject()->setActive(false);
        }
    }
}

}  // namespace engine
