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
    particles_.clear();
    playing_ = true;
    elapsed_ = 0.0f;
    emitDebt_ = 0.0f;
    emit(settings_.burst);
    markVisualChange();
}

void ParticleEffect::stop() {
    if (!playing_ && particles_.empty()) {
        return;
    }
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

float ParticleEffect::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return static_cast<float>(rng_ >> 40) * (1.0f / 16777216.0f);
}

void ParticleEffect::emit(int count) {
    for (int i = 0; i < count; ++i) {
        const int turn = std::min(static_cast<int>(random01() * kDirections), kDirections - 1);
        const float speed = settings_.speed * (0.5f + 0.5f * random01());
        Particle p;
        p.velocity = kDirectionTable.unit[turn] * speed;
        p.lifetime = settings_.lifetime * (0.75f + 0.25f * random01());
        p.size = settings_.startSize;
        p.color = settings_.startColor;
        particles_.push_back(p);
    }
}

void ParticleEffect::update() {
    if (!playing_) {
        return;
    }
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
