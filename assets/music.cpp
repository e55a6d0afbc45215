#include "assets/music.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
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

// One sound of the track (a note, a drum hit) added into a loop a stretch of samples at a time:
// the voice's value at time t, asked for once per sample, in order.
class Part {
  public:
    virtual ~Part() = default;
    // Adds up to `budget` more samples; how many it added (0 once it is finished).
    virtual std::size_t render(std::size_t budget) = 0;
};

template <class Voice>
class VoicePart final : public Part {
  public:
    VoicePart(Loop& loop, std::size_t start, float seconds, Voice voice)
        : out_(loop.samples()),
          count_(static_cast<std::size_t>(seconds * kRate)),
          at_(start % out_.size()),
          voice_(std::move(voice)) {}

    std::size_t render(std::size_t budget) override {
        const std::size_t n = out_.size();
        const std::size_t end = budget < count_ - done_ ? done_ + budget : count_;
        const std::size_t from = done_;
        for (; done_ < end; ++done_) {
            out_[at_] += voice_(static_cast<float>(done_) / kRate);
            if (++at_ == n) {
                at_ = 0;
            }
        }
        return done_ - from;
    }

  private:
    Signal& out_;
    std::size_t count_;
    std::size_t at_;
    std::size_t done_ = 0;
    Voice voice_;
};

// The track's sounds in the order they are added: the order fixes every sample's sum, so
// the track is the same however its making is cut into steps.
class Score {
  public:
    // `seconds` of `voice` from sample `start` of `loop`.
    template <class Voice>
    void play(Loop& loop, std::size_t start, float seconds, Voice voice) {
        parts_.push_back(
            std::make_unique<VoicePart<Voice>>(loop, start, seconds, std::move(voice)));
    }
    // Renders about `budget` samples of the parts not finished; true when all are.
    bool render(std::size_t budget) {
        while (next_ < parts_.size() && budget > 0) {
            const std::size_t added = parts_[next_]->render(budget);
            if (added == 0) {
                parts_[next_++].reset();  // finished: its state is no longer needed
            }
            budget -= std::min(budget, added);
        }
        return next_ == parts_.size();
    }

  private:
    std::vector<std::unique_ptr<Part>> parts_;
    std::size_t next_ = 0;
};

// A smooth step from 0 to 1 while x goes from 0 to 1.
float smooth(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3.f - 2.f * x);
}

// A sustained chord: two slightly detuned sines per note and a little of the octave, rising and
// falling slowly.
void padChord(Score& score, Loop& loop, std::size_t start, const std::array<int, 4>& notes,
              float hold, float gain) {
    constexpr float kAttack = 0.5f;
    constexpr float kRelease = 0.9f;
    std::vector<synth::Osc> oscs;
    for (const int note : notes) {
        const float hz = synth::noteHz(static_cast<float>(note));
        oscs.emplace_back(hz * 0.9977f);
        oscs.emplace_back(hz * 1.0023f);
        oscs.emplace_back(hz * 2.f);
    }
    score.play(loop, start, hold + kRelease,
               [oscs = std::move(oscs), shimmer = synth::Osc(0.35f), hold, gain](float t) mutable {
                   const float env = smooth(t / kAttack) * (1.f - smooth((t - hold) / kRelease));
                   float v = 0.f;
                   for (std::size_t i = 0; i < oscs.size(); i += 3) {
                       v += oscs[i].next() + oscs[i + 1].next() + 0.25f * oscs[i + 2].next();
                   }
                   return gain * env * (1.f + 0.12f * shimmer.next()) * v;
               });
}

void bassNote(Score& score, Loop& loop, std::size_t start, float hz, float seconds, float gain) {
    score.play(loop, start, seconds,
               [env = synth::Pluck(0.012f, 0.55f), root = synth::Osc(hz),
                octave = synth::Osc(hz * 2.f), seconds, gain](float t) mutable {
                   return gain * (root.next() + 0.22f * octave.next()) * env.next() *
                          synth::tail(t, seconds, 0.08f);
               });
}

void marimbaNote(Score& score, Loop& loop, std::size_t start, float hz, float gain) {
    score.play(loop, start, 0.9f,
               [body = synth::Pluck(0.002f, 0.22f), knock = synth::Pluck(0.001f, 0.04f),
                tick = synth::Pluck(0.0008f, 0.012f), o1 = synth::Osc(hz),
                o4 = synth::Osc(hz * 4.f), o10 = synth::Osc(hz * 9.9f), gain](float t) mutable {
                   const float v = o1.next() * body.next() + 0.22f * o4.next() * knock.next() +
                                   0.06f * o10.next() * tick.next();
                   return gain * v * synth::tail(t, 0.9f, 0.1f);
               });
}

void musicBoxNote(Score& score, Loop& loop, std::size_t start, float hz, float gain) {
    score.play(loop, start, 1.6f,
               [body = synth::Pluck(0.003f, 0.55f), ring = synth::Pluck(0.002f, 0.2f),
                tine = synth::Pluck(0.001f, 0.07f), o1 = synth::Osc(hz), o3 = synth::Osc(hz * 3.f),
                o5 = synth::Osc(hz * 5.4f), gain](float t) mutable {
                   const float v = o1.next() * body.next() + 0.25f * o3.next() * ring.next() +
                                   0.08f * o5.next() * tine.next();
                   return gain * v * synth::tail(t, 1.6f, 0.2f);
               });
}

void pluckNote(Score& score, Loop& loop, std::size_t start, float hz, float gain) {
    score.play(loop, start, 0.6f,
               [env = synth::Pluck(0.003f, 0.16f), o1 = synth::Osc(hz), o3 = synth::Osc(hz * 3.f),
                gain](float t) mutable {
                   return gain * (o1.next() + 0.18f * o3.next()) * env.next() *
                          synth::tail(t, 0.6f, 0.1f);
               });
}

void kick(Score& score, Loop& loop, std::size_t start, float gain) {
    score.play(loop, start, 0.35f,
               [phase = 0.0, env = synth::Pluck(0.002f, 0.11f), drop = synth::Pluck(0.f, 0.03f),
                gain](float t) mutable {
                   phase += (46.f + 70.f * drop.next()) / kRate;
                   return gain * synth::sine(phase) * env.next() * synth::tail(t, 0.35f, 0.05f);
               });
}

// `noise` is shared by every hat and drawn from as each is rendered, in the score's order.
void hat(Score& score, Loop& loop, std::size_t start, float gain, synth::Random& noise) {
    synth::StateVariable filter;
    filter.set(7500.f, 0.8f);
    score.play(loop, start, 0.08f,
               [filter, env = synth::Pluck(0.0005f, 0.018f), gain, &noise](float t) mutable {
                   return gain * filter.highPass(noise.bipolar()) * env.next() *
                          synth::tail(t, 0.08f, 0.02f);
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

// The shift of one repeat of the echo: each repeat is the signal shifted by a multiple of the
// delay, read circularly, so the echoes of the last notes sound at the start.
struct EchoRepeat {
    std::size_t shift;
    float gain;
};

std::vector<EchoRepeat> echoRepeats(std::size_t n, std::size_t delay, float feedback, float level) {
    std::vector<EchoRepeat> repeats;
    float gain = level;
    for (int repeat = 1; repeat <= 6 && gain > 0.002f; ++repeat) {
        repeats.push_back({(delay * static_cast<std::size_t>(repeat)) % n, gain});
        gain *= feedback;
    }
    return repeats;
}

}  // namespace

// What is made, in order: the score's parts into the two loops, then passes over the whole
// track (the mix, each repeat of the echo, the peak, the scaling, the conversion to samples),
// each a stretch of samples at a time.
struct MusicMaker::State {
    enum class Stage { Score, Mix, Echo, Peak, Scale, Pcm, Done };

    State(std::size_t length, std::uint32_t noiseSeed)
        : base(length), lead(length), noise(noiseSeed) {}

    Loop base;  // pad, bass and drums; the mix is made in it
    Loop lead;  // melody and arpeggio, which also feed the echo
    synth::Random noise;
    Score score;
    std::vector<EchoRepeat> echo;
    Stage stage = Stage::Score;
    std::size_t repeat = 0;  // of the echo
    std::size_t at = 0;      // the next sample of the pass under way
    float largest = 0.f;
    float gain = 1.f;
    PcmClip clip;
};

MusicMaker::MusicMaker(int track, std::uint32_t seed, Output output) : output_(output) {
    if (track < 0 || track >= kMusicTrackCount) {
        return;
    }
    const Style& s = style(track);
    const double beat = 60.0 * kRate / s.bpm;  // samples per beat
    const auto at = [beat](double beats) {
        return static_cast<std::size_t>(std::lround(beats * beat));
    };
    const int bars = static_cast<int>(s.bars.size());
    const std::size_t length = at(bars * 4.0);
    state_ = std::make_unique<State>(length, seed ^ (s.salt << 8));
    state_->clip.name = musicName(track);
    Loop& base = state_->base;
    Loop& lead = state_->lead;
    Score& score = state_->score;
    synth::Random rnd(seed ^ s.salt);
    const float barSeconds = static_cast<float>(4.0 * 60.0 / s.bpm);

    for (int b = 0; b < bars; ++b) {
        const Chord& chord = s.bars[static_cast<std::size_t>(b)];
        const double bar = b * 4.0;
        padChord(score, base, at(bar), chord.pad, barSeconds, s.padGain);
        const float bassHz = synth::noteHz(static_cast<float>(chord.bass));
        // The bass plays the root on the first beat and, on the third, the root again or (every
        // other bar) its fifth.
        bassNote(score, base, at(bar), bassHz, barSeconds * 0.5f, s.bassGain);
        bassNote(score, base, at(bar + 2.0), bassHz * (b % 2 == 0 ? 1.f : 1.4983f),
                 barSeconds * 0.5f, s.bassGain * 0.85f);
        // Broken chord in eighths (the game) or on the off-beats (the menu).
        for (int e = 0; e < 8; ++e) {
            if (!s.marimba && e % 2 == 0) {
                continue;
            }
            const int tone = chord.pad[static_cast<std::size_t>((e * 5 / 2) % 4)] + 12;
            const float accent = e % 2 == 0 ? 1.f : 0.7f;
            pluckNote(score, lead, at(bar + e * 0.5), synth::noteHz(static_cast<float>(tone)),
                      s.arpGain * accent);
        }
        if (s.drums) {
            kick(score, base, at(bar), 0.42f);
            kick(score, base, at(bar + 2.0), 0.34f);
            for (int e = 1; e < 8; e += 2) {
                hat(score, base, at(bar + e * 0.5), 0.05f, state_->noise);
            }
        } else {
            hat(score, base, at(bar + 1.0), 0.018f, state_->noise);
            hat(score, base, at(bar + 3.0), 0.018f, state_->noise);
        }
    }

    for (const Note& n : compose(s, rnd)) {
        const float hz = synth::noteHz(static_cast<float>(n.midi));
        if (s.marimba) {
            marimbaNote(score, lead, at(n.slot * 0.5), hz, s.melodyGain);
        } else {
            musicBoxNote(score, lead, at(n.slot * 0.5), hz, s.melodyGain);
        }
    }
    state_->echo = echoRepeats(length, at(0.75), 0.45f, 0.28f);  // a dotted-eighth echo
}

MusicMaker::~MusicMaker() = default;
MusicMaker::MusicMaker(MusicMaker&&) noexcept = default;
MusicMaker& MusicMaker::operator=(MusicMaker&&) noexcept = default;

bool MusicMaker::finished() const {
    return !state_ || state_->stage == State::Stage::Done;
}

bool MusicMaker::step(std::size_t budget) {
    if (finished()) {
        return true;
    }
    State& st = *state_;
    Signal& mix = st.base.samples();
    const Signal& sent = st.lead.samples();
    const std::size_t n = mix.size();
    // The next stretch [from, to) of the pass under way, within the budget.
    const std::size_t from = st.at;
    const std::size_t to = budget < n - from ? from + std::max<std::size_t>(budget, 1) : n;
    const bool passDone = to == n;
    using Stage = State::Stage;
    switch (st.stage) {
        case Stage::Score:
            if (st.score.render(budget)) {
                st.stage = Stage::Mix;
            }
            return false;
        case Stage::Mix:
            for (std::size_t i = from; i < to; ++i) {
                mix[i] += sent[i];
            }
            break;
        case Stage::Echo:
            if (st.repeat < st.echo.size()) {
                // mix[i] takes sent[i - shift], wrapping to the end for the first `shift`.
                const auto [shift, gain] = st.echo[st.repeat];
                for (std::size_t i = from; i < to; ++i) {
                    mix[i] += gain * sent[i >= shift ? i - shift : n - shift + i];
                }
            }
            break;
        case Stage::Peak:
            for (std::size_t i = from; i < to; ++i) {
                st.largest = std::max(st.largest, std::abs(mix[i]));
            }
            break;
        case Stage::Scale:
            for (std::size_t i = from; i < to; ++i) {
                mix[i] *= st.gain;
            }
            break;
        case Stage::Pcm:
            st.clip.samples.resize(n);  // once, as the pass begins
            toPcmSamples(std::span<const float>(mix).subspan(from, to - from),
                         std::span<std::int16_t>(st.clip.samples).subspan(from, to - from));
            break;
        case Stage::Done:
            return true;
    }
    st.at = passDone ? 0 : to;
    if (!passDone) {
        return false;
    }
    switch (st.stage) {
        case Stage::Mix:
            st.stage = Stage::Echo;
            break;
        case Stage::Echo:
            if (++st.repeat >= st.echo.size()) {
                st.stage = Stage::Peak;
            }
            break;
        case Stage::Peak:
            // Scaled so that the largest magnitude is 0.7; a silent track is left alone.
            if (st.largest > 0.f) {
                st.gain = 0.70f / st.largest;
                st.stage = Stage::Scale;
            } else {
                st.stage = Stage::Pcm;
            }
            break;
        case Stage::Scale:
            st.stage = Stage::Pcm;
            break;
        default:
            st.stage = Stage::Done;
            break;
    }
    if (st.stage == Stage::Pcm && output_ == Output::Signal) {
        st.stage = Stage::Done;
    }
    return st.stage == Stage::Done;
}

Signal MusicMaker::takeSignal() {
    while (!step(std::numeric_limits<std::size_t>::max())) {
    }
    return state_ ? std::move(state_->base.samples()) : Signal{};
}

PcmClip MusicMaker::takeClip() {
    while (!step(std::numeric_limits<std::size_t>::max())) {
    }
    return state_ ? std::move(state_->clip) : PcmClip{};
}

Signal renderMusic(int track, std::uint32_t seed) {
    return MusicMaker(track, seed, MusicMaker::Output::Signal).takeSignal();
}

PcmClip makeMusic(int track, std::uint32_t seed) {
    return MusicMaker(track, seed).takeClip();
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
