/*
 * Synthesises the game's short sounds sample by sample. Each generator takes a zeroed Signal of
 * fixed length, lays tones, filtered noise or chimes into it, and hands it to finish, which fades
 * the end and sets the loudness. The render functions pick a generator by number and return an
 * empty signal for a number outside their range; the make functions pair that signal with its name
 * and pass both to toPcm. Seeds are constants and filters are local to a call, so renders share no
 * changing state and repeat exactly.
 */
#include "assets/sounds.hpp"

#include <array>
#include <cmath>
#include <string>

#include "assets/synth.hpp"

namespace assets {
namespace {

using synth::kRate;

// The order must follow the case numbers in renderUiSound, since both are looked up by the same
// type: 3 gives "bomb" here and runs bomb() there.
constexpr std::array<std::string_view, kUiSoundCount> kUiNames = {"click", "hide", "show", "bomb",
                                                                  "Horizontal"};
constexpr std::array<std::string_view, kFeedbackSoundCount> kFeedbackNames = {"tick", "new_best",
                                                                              "bump"};

// C5 D5 E5 G5 A5 C6.
constexpr std::array<float, 6> kColorNotes = {72.f, 74.f, 76.f, 79.f, 81.f, 84.f};

constexpr float kEffectPeak = 0.80f;

// Fixes the final length: addChime and addWhoosh write only inside the buffer, so a note still
// ringing at its end is cut there and relies on finish for a smooth close.
Signal silence(float seconds) {
    return Signal(static_cast<std::size_t>(seconds * kRate), 0.f);
}

float timeOf(std::size_t i) {
    return static_cast<float>(i) / kRate;
}

// A bell-like note: a few harmonics that die away faster the higher they are.
void addChime(Signal& out, float start, float hz, float gain, float decay) {
    // A start past the end makes the loop run zero times. Time is counted from the note's own
    // first sample, so its attack begins at zero wherever it is placed.
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = first; i < out.size(); ++i) {
        const float t = timeOf(i - first);
        const double phase = static_cast<double>(hz) * t;
        // The last partial is detuned by 0.3 percent and beats slowly against the first: at 523 Hz
        // they differ by about 1.6 Hz.
        const float v = synth::sine(phase) * synth::pluck(t, 0.003f, decay) +
                        0.30f * synth::sine(phase * 2.0) * synth::pluck(t, 0.002f, decay * 0.5f) +
                        0.12f * synth::sine(phase * 3.0) * synth::pluck(t, 0.002f, decay * 0.3f) +
                        0.20f * synth::sine(phase * 1.003) * synth::pluck(t, 0.004f, decay * 1.3f);
        out[i] += gain * v;
    }
}

// The fade comes before normalize so that the peak is measured on what will be heard; the other
// way round, a loudest sample inside the fade would leave the result below `peak`.
void finish(Signal& s, float fade, float peak = kEffectPeak) {
    const float length = timeOf(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] *= synth::tail(timeOf(i), length, fade);
    }
    synth::normalize(s, peak);
}

Signal colorSound(int colorNumber) {
    // The index is not checked here: renderColorSound has already limited it to 0..5.
    const float hz = synth::noteHz(kColorNotes[static_cast<std::size_t>(colorNumber)]);
    Signal s = silence(0.42f);
    // The pop: a bubble whose pitch falls quickly onto the note.
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        // Starts at 2.4 times the note and is down to about 1.5 times after 12 ms.
        const float glide = hz * (1.f + 1.4f * std::exp(-t / 0.012f));
        // The phase is summed step by step, in cycles, because the pitch moves; multiplying the
        // current pitch by t would give a different glide.
        phase += glide / kRate;
        s[i] += 0.65f * synth::sine(phase) * synth::pluck(t, 0.0015f, 0.045f);
    }
    addChime(s, 0.008f, hz, 0.55f, 0.14f);
    addChime(s, 0.008f, hz * 2.f, 0.12f, 0.08f);
    finish(s, 0.04f);
    return s;
}

Signal click() {
    Signal s = silence(0.07f);
    synth::Random noise(0xC11Cu);
    synth::StateVariable filter;
    filter.set(3500.f, 0.9f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float tick = synth::sine(1750.0 * t) * synth::pluck(t, 0.0008f, 0.010f);
        const float tap = filter.bandPass(noise.bipolar()) * synth::pluck(t, 0.0005f, 0.004f);
        s[i] = 0.7f * tick + 0.6f * tap;
    }
    finish(s, 0.015f, 0.55f);
    return s;
}

// A soft breath of filtered noise whose pitch moves from `fromHz` to `toHz`.
void addWhoosh(Signal& s, float fromHz, float toHz, float gain, std::uint32_t seed) {
    synth::Random noise(seed);
    synth::StateVariable filter;
    const float length = timeOf(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float x = t / length;
        // Moves by equal ratios in equal times, so the sweep sounds even: from 500 to 2600 Hz it
        // passes about 1140 Hz halfway, not 1550. Both ends must be above zero.
        filter.set(fromHz * std::pow(toHz / fromHz, x), 2.5f);
        s[i] += gain * filter.bandPass(noise.bipolar()) * synth::swell(t, length);
    }
}

Signal show() {
    Signal s = silence(0.5f);
    addWhoosh(s, 500.f, 2600.f, 0.5f, 0x5A0Bu);
    addChime(s, 0.02f, synth::noteHz(79.f), 0.45f, 0.16f);  // G5
    addChime(s, 0.10f, synth::noteHz(84.f), 0.50f, 0.22f);  // C6
    finish(s, 0.06f);
    return s;
}

Signal hide() {
    Signal s = silence(0.45f);
    addWhoosh(s, 2400.f, 450.f, 0.45f, 0x41DEu);
    addChime(s, 0.02f, synth::noteHz(79.f), 0.45f, 0.14f);  // G5
    addChime(s, 0.10f, synth::noteHz(72.f), 0.50f, 0.18f);  // C5
    finish(s, 0.06f);
    return s;
}

Signal bomb() {
    Signal s = silence(1.0f);
    synth::Random noise(0xB0B0u);
    synth::StateVariable rumble;
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        // A deep thump falling in pitch, a rumble of darkening noise and a short crack.
        const float hz = 38.f + 110.f * std::exp(-t / 0.09f);
        phase += hz / kRate;
        const float thump = synth::sine(phase) * synth::pluck(t, 0.004f, 0.28f);
        rumble.set(180.f + 2800.f * std::exp(-t / 0.12f), 0.7f);
        // One draw feeds both body and crack. A second draw would advance the generator and change
        // the rest of the sound.
        const float n = noise.bipolar();
        const float body = rumble.lowPass(n) * synth::pluck(t, 0.002f, 0.22f);
        const float crack = n * synth::pluck(t, 0.0005f, 0.012f);
        // tanh squeezes the sum into -1..1, so loud overlaps saturate instead of towering over the
        // tail.
        s[i] = std::tanh(1.6f * (0.9f * thump + 0.8f * body + 0.25f * crack));
    }
    finish(s, 0.12f);
    return s;
}

Signal horizontal() {
    Signal s = silence(0.5f);
    addWhoosh(s, 350.f, 5000.f, 0.7f, 0x40A1u);
    // A bright tone that sweeps up with the beam.
    double phase = 0.0;
    const float length = timeOf(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        // Climbs from 520 to 1664 Hz, with a wobble of 1 percent 18 times a second.
        const float hz = 520.f * std::pow(3.2f, t / length) * (1.f + 0.01f * synth::sine(18.0 * t));
        phase += hz / kRate;
        // The tone's swell ends at 0.45 s, just where the 0.05 s fade of finish starts.
        s[i] += 0.30f * (synth::sine(phase) + 0.3f * synth::sine(phase * 2.0)) *
                synth::swell(t, length * 0.9f);
    }
    finish(s, 0.05f);
    return s;
}

// A clock's tick for the last seconds: a bright knock over a hollow wooden body, short and dry
// so five in a row stay clear under the music.
Signal tick() {
    Signal s = silence(0.09f);
    synth::Random noise(0x71C4u);
    synth::StateVariable filter;
    filter.set(2600.f, 1.6f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float knock = synth::sine(2300.0 * t) * synth::pluck(t, 0.0006f, 0.008f);
        const float body = synth::sine(880.0 * t) * synth::pluck(t, 0.001f, 0.022f);
        const float grain = filter.bandPass(noise.bipolar()) * synth::pluck(t, 0.0004f, 0.003f);
        s[i] = 0.55f * knock + 0.6f * body + 0.35f * grain;
    }
    finish(s, 0.02f, 0.6f);
    return s;
}

// A new best score: a quick rising arpeggio that lands on a bright held chord.
Signal newBest() {
    Signal s = silence(1.1f);
    const std::array<float, 4> notes = {72.f, 76.f, 79.f, 84.f};  // C5 E5 G5 C6
    for (std::size_t n = 0; n < notes.size(); ++n) {
        // The notes start at 0.02, 0.11, 0.20 and 0.29 s; the chord at 0.38 s keeps the same step.
        addChime(s, 0.02f + 0.09f * static_cast<float>(n), synth::noteHz(notes[n]), 0.42f, 0.20f);
    }
    addChime(s, 0.38f, synth::noteHz(88.f), 0.36f, 0.32f);  // E6
    addChime(s, 0.38f, synth::noteHz(91.f), 0.26f, 0.30f);  // G6
    addWhoosh(s, 900.f, 4200.f, 0.18f, 0xBE57u);
    finish(s, 0.15f);
    return s;
}

// A soft, low bump: the tapped ball has nothing to join.
Signal bump() {
    Signal s = silence(0.16f);
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float hz = 150.f + 110.f * std::exp(-t / 0.03f);
        phase += hz / kRate;
        s[i] = (synth::sine(phase) + 0.25f * synth::sine(phase * 2.0)) *
               synth::pluck(t, 0.006f, 0.05f);
    }
    finish(s, 0.04f, 0.45f);
    return s;
}

}  // namespace

Signal renderFeedbackSound(int type) {
    switch (type) {
        case 0:
            return tick();
        case 1:
            return newBest();
        case 2:
            return bump();
        default:
            return {};
    }
}

PcmClip makeFeedbackSound(int type) {
    return toPcm(std::string(feedbackSoundName(type)), renderFeedbackSound(type));
}

std::string_view feedbackSoundName(int type) {
    // The range is tested before the cast, as a negative type would turn into a huge index. The
    // views point at string literals, so they stay valid for the whole run.
    return type >= 0 && type < kFeedbackSoundCount ? kFeedbackNames[static_cast<std::size_t>(type)]
                                                   : std::string_view{};
}

Signal renderColorSound(int colorNumber) {
    if (colorNumber < 0 || colorNumber >= static_cast<int>(kColorNotes.size())) {
        return {};
    }
    return colorSound(colorNumber);
}

PcmClip makeColorSound(int colorNumber) {
    Signal s = renderColorSound(colorNumber);
    // A colour in range renders 0.42 s of samples, so an empty signal means the number was out of
    // range; testing it keeps a name such as color_9 from being made.
    if (s.empty()) {
        return toPcm("", s);
    }
    return toPcm("color_" + std::to_string(colorNumber), s);
}

Signal renderUiSound(int type) {
    switch (type) {
        case 0:
            return click();
        case 1:
            return hide();
        case 2:
            return show();
        case 3:
            return bomb();
        case 4:
            return horizontal();
        default:
            return {};
    }
}

PcmClip makeUiSound(int type) {
    return toPcm(std::string(uiSoundName(type)), renderUiSound(type));
}

std::string_view uiSoundName(int type) {
    return type >= 0 && type < kUiSoundCount ? kUiNames[static_cast<std::size_t>(type)]
                                             : std::string_view{};
}

}  // namespace assets
