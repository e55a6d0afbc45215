#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "assets/pcm.hpp"

// Small building blocks for making sounds: a table sine, noise, envelopes and filters.
namespace assets::synth {

inline constexpr float kRate = static_cast<float>(kSampleRate);

inline constexpr int kSineTableSize = 4096;
// One cycle of a sine, with the first value repeated at the end for interpolation.
extern const std::array<float, kSineTableSize + 1> kSineTable;

// sin(2 pi x) for x in cycles, from a table with linear interpolation.
inline float sine(double cycles) {
    double whole = static_cast<double>(static_cast<long long>(cycles));
    if (whole > cycles) {
        whole -= 1.0;
    }
    const double x = (cycles - whole) * kSineTableSize;
    const auto i = static_cast<std::size_t>(x);
    const float frac = static_cast<float>(x - static_cast<double>(i));
    return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * frac;
}

// A sine oscillator that keeps its own phase: cheaper than `sine` for long notes.
class Osc {
  public:
    explicit Osc(float hz) : step_(hz / static_cast<float>(kSampleRate)) {}
    float next() {
        const float x = phase_ * kSineTableSize;
        const auto i = static_cast<std::size_t>(x);
        const float frac = x - static_cast<float>(i);
        phase_ += step_;
        if (phase_ >= 1.f) {
            phase_ -= 1.f;
        }
        return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * frac;
    }

  private:
    float phase_ = 0.f;
    float step_;
};

// The frequency of a MIDI note number (69 is A 440 Hz).
float noteHz(float midi);

// Deterministic noise and choices; the same seed always gives the same numbers.
class Random {
  public:
    explicit Random(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    std::uint32_t next();
    float bipolar() { return static_cast<float>(next() >> 8) / 8388608.f - 1.f; }  // -1..1
    float unit() { return static_cast<float>(next() >> 8) / 16777216.f; }          // 0..1
    int below(int n) {
        return n > 0 ? static_cast<int>(next() % static_cast<std::uint32_t>(n)) : 0;
    }

  private:
    std::uint32_t state_;
};

// A quick rise then an exponential fall: attack and time constant in seconds.
float pluck(float t, float attack, float decay);

// The same envelope as `pluck`, one sample at a time without calling exp: for long renders.
class Pluck {
  public:
    Pluck(float attack, float decay);
    float next();

  private:
    float attackStep_;
    float rise_ = 0.f;
    float level_ = 1.f;
    float factor_;
};

// A smooth rise and fall over `length` seconds (zero at both ends).
float swell(float t, float length);

// 0 at the end of a sound, 1 until `fade` seconds before it: removes clicks at the end.
float tail(float t, float length, float fade);

// A one-pole low-pass filter.
class LowPass {
  public:
    void setCutoff(float hz);
    float operator()(float x) {
        z_ += a_ * (x - z_);
        return z_;
    }

  private:
    float a_ = 1.f;
    float z_ = 0.f;
};

// A state-variable filter with a cutoff that can move at every sample.
class StateVariable {
  public:
    void set(float hz, float q);
    float lowPass(float x);
    float bandPass(float x);
    float highPass(float x);

  private:
    void step(float x);
    float g_ = 0.f;
    float k_ = 1.f;
    float ic1_ = 0.f;
    float ic2_ = 0.f;
    float lp_ = 0.f;
    float bp_ = 0.f;
    float hp_ = 0.f;
};

// Scales a signal so its largest magnitude is `peak` (a silent signal is left alone).
void normalize(Signal& signal, float peak);

}  // namespace assets::synth
