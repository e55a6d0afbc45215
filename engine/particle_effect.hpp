#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/time.hpp"

namespace engine {

// What a particle effect does with its object when it has finished playing.
enum class StopAction { None, Disable };

// One simulated particle, in canvas units relative to the effect's position.
struct Particle {
    Vec2 position;
    Vec2 velocity;
    float size = 0.0f;
    float age = 0.0f;
    float lifetime = 0.0f;
    Color color;
};

// A simple burst-and-stream particle effect, drawn by the backend at its object's position.
// It emits for `duration` seconds, then plays on until its last particle is gone; then it stops
// and, with StopAction::Disable, switches its object off. With playOnEnable it starts whenever it
// becomes active and enabled. Particles advance in the update phase. The burst of a play is
// made when the particles are first stepped or read (the same frame's update, or a draw before
// it), so starting an effect costs next to nothing where it is asked for, as in a tap.
class ParticleEffect : public Component {
  public:
    ParticleEffect() : Component(Kind::Particles) {}

    struct Settings {
        float duration = 1.0f;       // seconds of emission
        int burst = 12;              // particles emitted at once when playing starts
        float ratePerSecond = 0.0f;  // further particles per second while emitting
        float lifetime = 0.5f;       // seconds
        float speed = 300.0f;        // canvas units per second, random direction
        float startSize = 24.0f;
        float endSize = 4.0f;
        Color startColor = Color::white();
        Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
        float gravity = 0.0f;  // units per second squared, pulling down
    };

    // A burst still to be made is made first, from the settings it was played with.
    Settings& settings() {
        emitPendingBurst();
        return settings_;
    }
    const Settings& settings() const { return settings_; }
    float duration() const { return settings_.duration; }
    void setDuration(float seconds) { settings_.duration = seconds; }

    StopAction stopAction() const { return stopAction_; }
    void setStopAction(StopAction action) { stopAction_ = action; }
    bool playOnEnable() const { return playOnEnable_; }
    void setPlayOnEnable(bool play) { playOnEnable_ = play; }

    // Restarts emission from the beginning (existing particles are cleared).
    void play();
    // Stops at once: clears the particles; the stop action does not run.
    void stop();
    bool isPlaying() const { return playing_; }

    const std::vector<Particle>& particles() const {
        emitPendingBurst();
        return particles_;
    }
    // Position of the effect on the canvas (its object's rectangle pivot).
    Vec2 origin() const;

  protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;
    bool updatesWithoutInput() const override { return playing_; }

  private:
    void emit(int count) const;
    // The burst of the latest play, if it is not made yet.
    void emitPendingBurst() const {
        if (pendingBurst_ > 0) {
            const int count = pendingBurst_;
            pendingBurst_ = 0;
            emit(count);
        }
    }
    // A burst never made still takes its draws, so later plays draw what they always did.
    void dropPendingBurst();

    Settings settings_;
    StopAction stopAction_ = StopAction::None;
    bool playOnEnable_ = true;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float emitDebt_ = 0.0f;
    // Made on first use, from a const read too: the particles a play shows are fixed by the
    // play (its settings and the generator), not by when they are first looked at.
    mutable int pendingBurst_ = 0;
    mutable std::uint64_t rng_ = 0x9e3779b97f4a7c15ull;
    mutable std::vector<Particle> particles_;
};

}  // namespace engine
