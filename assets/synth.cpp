/*
 * Computes the sine table, pitches, noise, envelopes and filters that sounds are built from.
 * pluck, swell and tail depend on their arguments alone, whereas Random, Pluck and the filters
 * carry state from sample to sample, so each signal needs its own object, called in sample order.
 */
#include "assets/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace assets::synth {
namespace {

// The extra last entry lets sine read entry i + 1 even at i = 4095.
std::array<float, kSineTableSize + 1> makeSineTable() {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i) {
        t[static_cast<std::size_t>(i)] = static_cast<float>(
            std::sin(2.0 * 3.14159265358979323846 * i / static_cast<double>(kSineTableSize)));
    }
    return t;
}

}  // namespace

const std::array<float, kSineTableSize + 1> kSineTable = makeSineTable();

float noteHz(float midi) {
    return 440.f * std::exp2((midi - 69.f) / 12.f);
}

std::uint32_t Random::next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float pluck(float t, float attack, float decay) {
    if (t < 0.f) {
        return 0.f;
    }
    if (t < attack) {
        // A smoothstep, level at both ends and 0.5 halfway through the attack; the fall then
        // starts from exactly 1.
        const float x = t / attack;
        return x * x * (3.f - 2.f * x);
    }
    return std::exp(-(t - attack) / decay);
}

// With no attack, the step of 2 ends the rise after one sample and avoids dividing by zero.
Pluck::Pluck(float attack, float decay)
    : attackStep_(attack > 0.f ? 1.f / (attack * kRate) : 2.f),
      factor_(std::exp(-1.f / (decay * kRate))) {}

float Pluck::next() {
    if (rise_ < 1.f) {
        const float x = rise_;
        rise_ += attackStep_;
        return x * x * (3.f - 2.f * x);
    }
    const float v = level_;
    level_ *= factor_;
    return v;
}

float swell(float t, float length) {
    if (t <= 0.f || t >= length) {
        return 0.f;
    }
    const float s = std::sin(3.14159265f * t / length);
    return s * s;
}

float tail(float t, float length, float fade) {
    if (t >= length) {
        return 0.f;
    }
    const float left = length - t;
    if (left >= fade) {
        return 1.f;
    }
    const float x = left / fade;
    return x * x * (3.f - 2.f * x);
}

void LowPass::setCutoff(float hz) {
    a_ = 1.f - std::exp(-2.f * 3.14159265f * hz / kRate);
}

void StateVariable::set(float hz, float q) {
    // Kept below half the sample rate, where tan would run off to infinity.
    const float limited = std::clamp(hz, 10.f, kRate * 0.45f);
    g_ = std::tan(3.14159265f * limited / kRate);
    k_ = 1.f / std::max(q, 0.1f);
}

void StateVariable::step(float x) {
    // Trapezoidal (zero-delay feedback) state-variable filter: stable while the cutoff moves.
    const float a1 = 1.f / (1.f + g_ * (g_ + k_));
    const float a2 = g_ * a1;
    const float a3 = g_ * a2;
    const float v3 = x - ic2_;
    const float v1 = a1 * ic1_ + a2 * v3;
    const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.f * v1 - ic1_;
    ic2_ = 2.f * v2 - ic2_;
    lp_ = v2;
    bp_ = v1;
    hp_ = x - k_ * v1 - v2;
}

float StateVariable::lowPass(float x) {
    // Each call moves the filter on by one sample, so taking two outputs this way for one input
    // would step it twice.
    step(x);
    return lp_;
}

float StateVariable::bandPass(float x) {
    step(x);
    return bp_;
}

float StateVariable::highPass(float x) {
    step(x);
    return hp_;
}

void normalize(Signal& signal, float peak) {
    float largest = 0.f;
    for (const float v : signal) {
        largest = std::max(largest, std::abs(v));
    }
    // Avoids dividing by zero for a silent or empty signal.
    if (largest <= 0.f) {
        return;
    }
    const float gain = peak / largest;
    for (float& v : signal) {
        v *= gain;
    }
}

}  // namespace assets::synth
