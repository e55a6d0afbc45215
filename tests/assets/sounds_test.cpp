/*
 * Renders the synthesised audio and measures it. Effect sounds and music are first checked as
 * float signals for peak, length, ends, pitch and loudness, then as 16-bit clips for name, format
 * and headroom. Conversion to 16 bits has its own test with out-of-range input. The music tests
 * run once per track number and require that rendering in steps gives exactly the samples of
 * rendering at once. Sample counts are turned into seconds at a fixed 44100 Hz.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/catalog.hpp"
#include "assets/music.hpp"
#include "assets/sounds.hpp"

namespace {

using assets::PcmClip;
using assets::Signal;

// Every way a finished signal can be broken before it becomes 16-bit samples.
void expectCleanSignal(const Signal& s, const std::string& what) {
    ASSERT_FALSE(s.empty()) << what;
    float peak = 0.f;
    for (const float v : s) {
        // A NaN has to be caught here, because std::max(peak, NaN) compares false and keeps the
        // old peak, so the limits below would not notice it.
        ASSERT_TRUE(std::isfinite(v)) << what;
        peak = std::max(peak, std::abs(v));
    }
    // Both limits are strict and sit inside full scale: a peak of 0.95 already fails, although
    // samples up to 1.0 could still be converted.
    EXPECT_LT(peak, 0.95f) << what << " would clip";
    EXPECT_GT(peak, 0.2f) << what << " is too quiet";
}

void expectCleanClip(const PcmClip& c) {
    EXPECT_EQ(c.sampleRate, 44100) << c.name;
    EXPECT_EQ(c.channels, 1) << c.name;
    // On an empty clip both iterators equal end(), so the assertion on lo must come before either
    // is dereferenced.
    const auto [lo, hi] = std::minmax_element(c.samples.begin(), c.samples.end());
    ASSERT_NE(lo, c.samples.end()) << c.name;
    // Conversion limits samples to 32767 either way, so a sample at one of those values may have
    // been cut off. Strict comparisons reject even a single one.
    EXPECT_GT(*lo, -32767) << c.name << " reaches full scale";
    EXPECT_LT(*hi, 32767) << c.name << " reaches full scale";
}

// The strongest period between 1/1500 and 1/200 s, by autocorrelation of the settled part.
double pitchHz(const Signal& s) {
    const std::size_t from = 441;  // 10 ms in, after the pop
    const std::size_t count = 4410;
    double best = -1.0;
    int bestLag = 0;
    // Integer division gives lags from 29 to 220 samples, both included.
    for (int lag = 44100 / 1500; lag <= 44100 / 200; ++lag) {
        double sum = 0.0;
        double energy = 0.0;
        for (std::size_t i = from; i < from + count; ++i) {
            sum += s[i] * s[i + static_cast<std::size_t>(lag)];
            energy += s[i] * s[i];
        }
        // The energy is that of the unshifted window and so is the same for each lag. Dividing by
        // it scales the result without changing which lag wins.
        const double r = sum / energy;
        // The strict comparison keeps the shortest lag on a tie. With a period of 100 samples, lag
        // 200 can match as well, and taking it would report 220.5 Hz instead of 441 Hz.
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    // Lags are whole samples, so the answer comes in steps: lag 100 gives 441 Hz and lag 101 about
    // 436.6 Hz.
    return 44100.0 / bestLag;
}

// Root of the mean square over count samples starting at from. The caller must keep from + count
// within the signal and count above zero.
double rms(const Signal& s, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(EffectSounds, AreShortCleanAndStartAndEndInSilence) {
    std::vector<std::pair<std::string, Signal>> all;
    for (int c = 0; c < 6; ++c) {
        all.emplace_back("colour " + std::to_string(c), assets::renderColorSound(c));
    }
    for (int t = 0; t < assets::kUiSoundCount; ++t) {
        all.emplace_back(std::string(assets::uiSoundName(t)), assets::renderUiSound(t));
    }
    for (int t = 0; t < assets::kFeedbackSoundCount; ++t) {
        all.emplace_back(std::string(assets::feedbackSoundName(t)), assets::renderFeedbackSound(t));
    }
    for (const auto& [what, s] : all) {
        expectCleanSignal(s, what);
        const double seconds = static_cast<double>(s.size()) / 44100.0;
        EXPECT_GE(seconds, 0.03) << what;
        EXPECT_LE(seconds, 1.2) << what;
        // No click when the sound starts or stops.
        EXPECT_LT(std::abs(s.front()), 0.01f) << what;
        EXPECT_LT(std::abs(s.back()), 0.01f) << what;
    }
    // Colours run from 0 to 5; the numbers just outside either end give an empty signal rather
    // than an error.
    EXPECT_TRUE(assets::renderColorSound(6).empty());
    EXPECT_TRUE(assets::renderColorSound(-1).empty());
    EXPECT_TRUE(assets::renderUiSound(5).empty()) << "max is a count, not a sound";
    EXPECT_TRUE(assets::makeUiSound(-1).samples.empty());
    EXPECT_TRUE(assets::renderFeedbackSound(3).empty()) << "count is a count, not a sound";
}

TEST(EffectSounds, EachColourSoundsItsOwnRisingNote) {
    std::vector<double> pitches;
    for (int c = 0; c < 6; ++c) {
        pitches.push_back(pitchHz(assets::renderColorSound(c)));
    }
    // The limit of 1.10 lies a little under the 1.12 of a whole tone, which leaves room for
    // pitches rounded to whole-sample lags.
    for (std::size_t i = 1; i < pitches.size(); ++i) {
        // At least a whole tone apart (12 %), in colour order.
        EXPECT_GT(pitches[i] / pitches[i - 1], 1.10)
            << "colour " << i << " at " << pitches[i] << " Hz after " << pitches[i - 1] << " Hz";
    }
}

TEST(Clips, CarryTheNamesTheGameLooksUpAndNeverClip) {
    assets::AssetSet set;
    assets::generateEffectSounds(set);
    // Names are compared by position, so the order of the generated clips matters as well as their
    // spelling.
    const std::vector<std::string> ui = {"click", "hide", "show", "bomb", "Horizontal"};
    // A size mismatch stops the test here, since the loop indexes both lists with the same i.
    ASSERT_EQ(set.uiSounds.size(), ui.size());
    for (std::size_t i = 0; i < ui.size(); ++i) {
        EXPECT_EQ(set.uiSounds[i].name, ui[i]);
        expectCleanClip(set.uiSounds[i]);
    }
    const std::vector<std::string> feedback = {"tick", "new_best", "bump"};
    ASSERT_EQ(set.feedbackSounds.size(), feedback.size());
    for (std::size_t i = 0; i < feedback.size(); ++i) {
        EXPECT_EQ(set.feedbackSounds[i].name, feedback[i]);
        expectCleanClip(set.feedbackSounds[i]);
    }
    ASSERT_EQ(set.colorSounds.size(), 6u);
    for (std::size_t i = 0; i < set.colorSounds.size(); ++i) {
        EXPECT_EQ(set.colorSounds[i].name, "color_" + std::to_string(i));
        expectCleanClip(set.colorSounds[i]);
    }
}

TEST(Clips, LimitRatherThanWrapAndSilenceWhatIsNotANumber) {
    // With a gain of 1, the values 1.5 and -2 stop at 32767 and -32767, so the range is symmetric
    // and -32768 is not used. Infinity becomes silence like NaN, not full scale.
    const Signal s = {0.5f, 1.5f, -2.f, std::nanf(""), INFINITY, -0.25f};
    const PcmClip c = assets::toPcm("test", s, 1.f);
    const std::vector<std::int16_t> expected = {16384, 32767, -32767, 0, 0, -8192};
    EXPECT_EQ(c.samples, expected);
    EXPECT_EQ(c.name, "test");
    EXPECT_DOUBLE_EQ(c.seconds(), 6.0 / 44100.0);
}

class MusicTrack : public testing::TestWithParam<int> {};

TEST_P(MusicTrack, LoopsSeamlesslyAndIsCleanAndDeterministic) {
    const int track = GetParam();
    const Signal s = assets::renderMusic(track);
    expectCleanSignal(s, assets::musicName(track));
    const double seconds = static_cast<double>(s.size()) / 44100.0;
    EXPECT_GE(seconds, 15.0);
    EXPECT_LE(seconds, 30.0);

    // The jump from the last sample to the first is no larger than the jumps inside the track.
    std::vector<float> steps(s.size() - 1);
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        steps[i] = std::abs(s[i + 1] - s[i]);
    }
    // Puts the 99th percentile at its sorted position without sorting the rest. For 882000 samples
    // there are 881999 steps and the index is 873179. Unlike the maximum, this value is not raised
    // by one unusually large jump inside the track.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const float typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(s.front() - s.back()), typical);
    // No fade at either end: the music is as loud across the seam as in the middle.
    const std::size_t half = 22050;
    const double middle = rms(s, s.size() / 2, half);
    EXPECT_GT(rms(s, 0, half), 0.4 * middle);
    EXPECT_GT(rms(s, s.size() - half, half), 0.4 * middle);

    // The same seed gives the same track; another seed another tune of the same length.
    EXPECT_EQ(assets::renderMusic(track), s);
    const Signal other = assets::renderMusic(track, assets::kMusicSeed + 1);
    ASSERT_EQ(other.size(), s.size());
    EXPECT_NE(other, s);

    const PcmClip clip = assets::makeMusic(track);
    EXPECT_EQ(clip.name, assets::musicName(track));
    EXPECT_EQ(clip.samples.size(), s.size());
    expectCleanClip(clip);
}

// Made a step at a time, cut in different places, the track is the one made at once; no step
// does more than its budget of a pass over the track (the mix, each echo, the peak, the
// scaling and the conversion each take one).
TEST_P(MusicTrack, MadeInStepsIsTheTrackMadeAtOnce) {
    const int track = GetParam();
    const PcmClip whole = assets::makeMusic(track);
    for (const std::size_t budget : {std::size_t{977}, assets::MusicMaker::kStepSamples}) {
        assets::MusicMaker maker(track);
        // Starts at 1 because the call that returns true ends the loop without running its body,
        // yet is a step too.
        std::size_t steps = 1;
        while (!maker.step(budget)) {
            ++steps;
        }
        EXPECT_TRUE(maker.finished());
        // A step that overran its budget would finish the track in fewer calls. With 882000
        // samples and a budget of 977, five passes need at least 4513 steps.
        EXPECT_GE(steps, 5 * whole.samples.size() / budget) << budget;
        const PcmClip stepped = maker.takeClip();
        EXPECT_EQ(stepped.name, whole.name);
        EXPECT_EQ(stepped.samples, whole.samples) << "cut every " << budget << " samples";
    }
    // Taking the float signal compares the samples before conversion, where rounding to 16 bits
    // could hide small differences.
    assets::MusicMaker signal(track, assets::kMusicSeed, assets::MusicMaker::Output::Signal);
    while (!signal.step(4096)) {
    }
    EXPECT_EQ(signal.takeSignal(), assets::renderMusic(track));
}

INSTANTIATE_TEST_SUITE_P(Tracks, MusicTrack, testing::Values(0, 1));

TEST(Music, TracksDifferAndUnknownTracksAreEmpty) {
    EXPECT_STREQ(assets::musicName(0), "bgm_game");
    EXPECT_STREQ(assets::musicName(1), "bgm_menu");
    EXPECT_NE(assets::renderMusic(0).size(), assets::renderMusic(1).size());
    EXPECT_TRUE(assets::renderMusic(2).empty());
    EXPECT_TRUE(assets::makeMusic(-1).samples.empty());
    // For an unknown track the first step already reports completion, so a loop that waits for the
    // maker ends at once and takes an empty clip.
    assets::MusicMaker none(2);
    EXPECT_TRUE(none.step());
    EXPECT_TRUE(none.takeClip().samples.empty());
}

}  // namespace
