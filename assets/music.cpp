#include "assets/music.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "assets/synth.hpp"

namespace assets {
namespace {

using synth::kRate;

struct Chord {
    int bass;                // MIDI note of the bass
    std::array<int, 4> pad;  // MIDI notes of the sustained chord
};

struct Style {
    float bpm;
    std::vector<Chord> bars;  // one chord per bar, four beats each
    std::vector<int> scale;   // melody notes, low to high
    bool drums;
    bool marimba;  // game lead; the menu uses a music box
    float melodyGain;
    float arpGain;
    float padGain;
    float bassGain;
    std::uint32_t salt;  // mixed into the seed so the two tracks differ
};

const Style& style(int track) {
    // The game: bright, steady, C major at 100 beats per minute (19.2 s).
    static const Style game{100.f,
                            {{48, {60, 64, 67, 72}},
                             {43, {59, 62, 67, 71}},
                             {45, {60, 64, 69, 72}},
                             {41, {60, 65, 69, 72}},
                             {48, {60, 64, 67, 72}},
                             {43, {59, 62, 67, 71}},
                             {41, {60, 65, 69, 72}},
                             {43, {59, 62, 65, 67}}},
                            {67, 69, 72, 74, 76, 79, 81, 84},
                            true,
                            true,
                            0.26f,
                            0.10f,
                            0.055f,
                            0.34f,
                            0x6A3Eu};
    // The menu: calm, G major with sevenths at 80 beats per minute (24 s).
    static const Style menu{80.f,
                            {{43, {55, 59, 62, 66}},
                             {40, {55, 59, 62, 64}},
                             {48, {55, 59, 60, 64}},
                             {50, {54, 57, 62, 64}},
                             {43, {55, 59, 62, 66}},
                             {47, {54, 57, 59, 62}},
                             {48, {55, 59, 60, 64}},
                             {50, {54, 57, 60, 62}}},
                            {67, 69, 71, 74, 76, 79, 81, 83},
                            false,
                            false,
                            0.24f,
                            0.07f,
                            0.065f,
                            0.30f,
                            0x3E7Bu};
    return track == 0 ? game : menu;
}

// A buffer that wraps: whatever is written past its end continues at its start, which makes
// the finished track loop without a seam.
class Loop {
  public:
    explicit Loop(std::size_t length) : samples_(length, 0.f) {}
    std::size_t size() const { return samples_.size(); }
    Signal& samples() { return samples_; }

  private:
    Signal samples_;
};

// Renders `seconds` of a voice at a start sample; `voice(t)` gives the value at time t and is
// called once per sample, in order.
template <class Voice>
void play(Loop& loop, std::size_t start, float seconds, Voice&& voice) {
    const auto count = static_cast<std::size_t>(seconds * kRate);
    Signal& out = loop.samples();
    const std::size_t n = out.size();
    std::size_t at = start % n;
    for (std::size_t i = 0; i < count; ++i) {
        out[at] += voice(static_cast<float>(i) / kRate);
        if (++at == n) {
            at = 0;
        }
    }
}

// A smooth step from 0 to 1 while x goes from 0 to 1.
float smooth(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3.f - 2.f * x);
}

// A sustained chord: two slightly detuned sines per note and a little of the octave, rising and
// falling slowly.
void padChord(Loop& loop, std::size_t start, const std::array<int, 4>& notes, float hold,
              float gain) {
    constexpr float kAttack = 0.5f;
    constexpr float kRelease = 0.9f;
    std::vector<synth::Osc> oscs;
    for (const int note : notes) {
        const float hz = synth::noteHz(static_cast<float>(note));
        oscs.emplace_back(hz * 0.9977f);
        oscs.emplace_back(hz * 1.0023f);
        oscs.emplace_back(hz * 2.f);
    }
    synth::Osc shimmer(0.35f);
    play(loop, start, hold + kRelease, [&](float t) {
        const float env = smooth(t / kAttack) * (1.f - smooth((t - hold) / kRelease));
        float v = 0.f;
        for (std::size_t i = 0; i < oscs.size(); i += 3) {
            v += oscs[i].next() + oscs[i + 1].next() + 0.25f * oscs[i + 2].next();
        }
        return gain * env * (1.f + 0.12f * shimmer.next()) * v;
    });
}

void bassNote(Loop& loop, std::size_t start, float hz, float seconds, float gain) {
    synth::Pluck env(0.012f, 0.55f);
    synth::Osc root(hz);
    synth::Osc octave(hz * 2.f);
    play(loop, start, seconds, [&](float t) {
        return gain * (root.next() + 0.22f * octave.next()) * env.next() *
               synth::tail(t, seconds, 0.08f);
    });
}

void marimbaNote(Loop& loop, std::size_t start, float hz, float gain) {
    synth::Pluck body(0.002f, 0.22f);
    synth::Pluck knock(0.001f, 0.04f);
    synth::Pluck tick(0.0008f, 0.012f);
    synth::Osc o1(hz);
    synth::Osc o4(hz * 4.f);
    synth::Osc o10(hz * 9.9f);
    play(loop, start, 0.9f, [&](float t) {
        const float v = o1.next() * body.next() + 0.22f * o4.next() * knock.next() +
                        0.06f * o10.next() * tick.next();
        return gain * v * synth::tail(t, 0.9f, 0.1f);
    });
}

void musicBoxNote(Loop& loop, std::size_t start, float hz, float gain) {
    synth::Pluck body(0.003f, 0.55f);
    synth::Pluck ring(0.002f, 0.2f);
    synth::Pluck tine(0.001f, 0.07f);
    synth::Osc o1(hz);
    synth::Osc o3(hz * 3.f);
    synth::Osc o5(hz * 5.4f);
    play(loop, start, 1.6f, [&](float t) {
        const float v = o1.next() * body.next() + 0.25f * o3.next() * ring.next() +
                        0.08f * o5.next() * tine.next();
        return gain * v * synth::tail(t, 1.6f, 0.2f);
    });
}

void pluckNote(Loop& loop, std::size_t start, float hz, float gain) {
    synth::Pluck env(0.003f, 0.16f);
    synth::Osc o1(hz);
    synth::Osc o3(hz * 3.f);
    play(loop, start, 0.6f, [&](float t) {
        return gain * (o1.next() + 0.18f * o3.next()) * env.next() * synth::tail(t, 0.6f, 0.1f);
    });
}

void kick(Loop& loop, std::size_t start, float gain) {
    double phase = 0.0;
    synth::Pluck env(0.002f, 0.11f);
    synth::Pluck drop(0.f, 0.03f);
    play(loop, start, 0.35f, [&, gain](float t) {
        phase += (46.f + 70.f * drop.next()) / kRate;
        return gain * synth::sine(phase) * env.next() * synth::tail(t, 0.35f, 0.05f);
    });
}

void hat(Loop& loop, std::size_t start, float gain, synth::Random& noise) {
    synth::StateVariable filter;
    filter.set(7500.f, 0.8f);
    synth::Pluck env(0.0005f, 0.018f);
    play(loop, start, 0.08f, [&](float t) {
        return gain * filter.highPass(noise.bipolar()) * env.next() * synth::tail(t, 0.08f, 0.02f);
    });
}

// Rhythms of a bar in eighth notes: true where a melody note starts.
constexpr std::array<std::array<bool, 8>, 6> kRhythms = {{
    {true, false, true, false, true, true, false, true},
    {true, false, false, true, false, false, true, false},
    {true, true, true, false, true, false, true, false},
    {true, false, true, true, false, true, true, false},
    {true, false, false, false, true, false, true, false},
    {true, false, true, false, true, false, false, false},
}};

bool isChordTone(int note, const Chord& chord) {
    for (const int p : chord.pad) {
        if ((note - p) % 12 == 0) {
            return true;
        }
    }
    return false;
}

// The melody: a walk over the scale that lands on a chord tone on each beat. The second half
// repeats the rhythm of the first, so the tune has a shape, and the last note comes home.
struct Note {
    int slot;  // eighth note from the start of the loop
    int midi;
};

std::vector<Note> compose(const Style& s, synth::Random& rnd) {
    std::vector<Note> notes;
    const int bars = static_cast<int>(s.bars.size());
    const int half = bars / 2;
    std::vector<int> rhythm(static_cast<std::size_t>(bars));
    const int calmFrom = s.marimba ? 0 : 3;  // the menu keeps to the sparser rhythms
    for (int b = 0; b < bars; ++b) {
        rhythm[static_cast<std::size_t>(b)] =
            b < half ? calmFrom + rnd.below(static_cast<int>(kRhythms.size()) - calmFrom)
                     : rhythm[static_cast<std::size_t>(b - half)];
    }
    int degree = static_cast<int>(s.scale.size()) / 2;
    const int top = static_cast<int>(s.scale.size()) - 1;
    for (int b = 0; b < bars; ++b) {
        const Chord& chord = s.bars[static_cast<std::size_t>(b)];
        const auto& pattern =
            kRhythms[static_cast<std::size_t>(rhythm[static_cast<std::size_t>(b)])];
        for (int slot = 0; slot < 8; ++slot) {
            if (!pattern[static_cast<std::size_t>(slot)]) {
                continue;
            }
            if (b == bars - 1 && slot > 4) {
                break;  // leave room before the loop starts again
            }
            int step = rnd.below(3) - 1;  // down, stay or up
            if (rnd.below(4) == 0) {
                step *= 2;
            }
            degree = std::clamp(degree + step, 0, top);
            if (slot % 2 == 0) {
                // On the beat, move to the nearest chord tone.
                for (int d = 0; d <= top; ++d) {
                    const int lower = std::clamp(degree - d, 0, top);
                    const int upper = std::clamp(degree + d, 0, top);
                    if (isChordTone(s.scale[static_cast<std::size_t>(lower)], chord)) {
                        degree = lower;
                        break;
                    }
                    if (isChordTone(s.scale[static_cast<std::size_t>(upper)], chord)) {
                        degree = upper;
                        break;
                    }
                }
            }
            notes.push_back({b * 8 + slot, s.scale[static_cast<std::size_t>(degree)]});
        }
    }
    return notes;
}

// A soft echo that also wraps around the loop: each repeat is the signal shifted by a multiple
// of the delay, read circularly, so the echoes of the last notes sound at the start.
void addEcho(Signal& dry, const Signal& send, std::size_t delay, float feedback, float level) {
    const std::size_t n = dry.size();
    float gain = level;
    for (int repeat = 1; repeat <= 6 && gain > 0.002f; ++repeat) {
        const std::size_t shift = (delay * static_cast<std::size_t>(repeat)) % n;
        // dry[i] takes send[i - shift], wrapping to the end for the first `shift` samples.
        for (std::size_t i = 0; i < shift; ++i) {
            dry[i] += gain * send[n - shift + i];
        }
        for (std::size_t i = shift; i < n; ++i) {
            dry[i] += gain * send[i - shift];
        }
        gain *= feedback;
    }
}

}  // namespace

Signal renderMusic(int track, std::uint32_t seed) {
    if (track < 0 || track >= kMusicTrackCount) {
        return {};
    }
    const Style& s = style(track);
    const double beat = 60.0 * kRate / s.bpm;  // samples per beat
    const auto at = [beat](double beats) {
        return static_cast<std::size_t>(std::lround(beats * beat));
    };
    const int bars = static_cast<int>(s.bars.size());
    const std::size_t length = at(bars * 4.0);

    Loop base(length);  // pad, bass and drums
    Loop lead(length);  // melody and arpeggio, which also feed the echo
    synth::Random rnd(seed ^ s.salt);
    synth::Random noise(seed ^ (s.salt << 8));
    const float barSeconds = static_cast<float>(4.0 * 60.0 / s.bpm);

    for (int b = 0; b < bars; ++b) {
        const Chord& chord = s.bars[static_cast<std::size_t>(b)];
        const double bar = b * 4.0;
        padChord(base, at(bar), chord.pad, barSeconds, s.padGain);
        const float bassHz = synth::noteHz(static_cast<float>(chord.bass));
        // The bass plays the root on the first beat and, on the third, the root again or (every
        // other bar) its fifth.
        bassNote(base, at(bar), bassHz, barSeconds * 0.5f, s.bassGain);
        bassNote(base, at(bar + 2.0), bassHz * (b % 2 == 0 ? 1.f : 1.4983f), barSeconds * 0.5f,
                 s.bassGain * 0.85f);
        // Broken chord in eighths (the game) or on the off-beats (the menu).
        for (int e = 0; e < 8; ++e) {
            if (!s.marimba && e % 2 == 0) {
                continue;
            }
            const int tone = chord.pad[static_cast<std::size_t>((e * 5 / 2) % 4)] + 12;
            const float accent = e % 2 == 0 ? 1.f : 0.7f;
            pluckNote(lead, at(bar + e * 0.5), synth::noteHz(static_cast<float>(tone)),
                      s.arpGain * accent);
        }
        if (s.drums) {
            kick(base, at(bar), 0.42f);
            kick(base, at(bar + 2.0), 0.34f);
            for (int e = 1; e < 8; e += 2) {
                hat(base, at(bar + e * 0.5), 0.05f, noise);
            }
        } else {
            hat(base, at(bar + 1.0), 0.018f, noise);
            hat(base, at(bar + 3.0), 0.018f, noise);
        }
    }

    for (const Note& n : compose(s, rnd)) {
        const float hz = synth::noteHz(static_cast<float>(n.midi));
        if (s.marimba) {
            marimbaNote(lead, at(n.slot * 0.5), hz, s.melodyGain);
        } else {
            musicBoxNote(lead, at(n.slot * 0.5), hz, s.melodyGain);
        }
    }

    Signal mix = base.samples();
    const Signal& sent = lead.samples();
    for (std::size_t i = 0; i < length; ++i) {
        mix[i] += sent[i];
    }
    addEcho(mix, sent, at(0.75), 0.45f, 0.28f);  // a dotted-eighth echo
    synth::normalize(mix, 0.70f);
    return mix;
}

PcmClip makeMusic(int track, std::uint32_t seed) {
    return toPcm(track >= 0 && track < kMusicTrackCount ? musicName(track) : "",
                 renderMusic(track, seed));
}

const char* musicName(int track) {
    switch (track) {
        case 0:
            return "bgm_game";
        case 1:
            return "bgm_menu";
        default:
            return "";
    }
}

}  // namespace assets
