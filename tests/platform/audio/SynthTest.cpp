/*
 * Renders small hand-built recipes through Synth and measures the samples instead of comparing
 * them with stored audio: zero crossings give the pitch, peaks give envelope and gain, tone levels
 * give the spectrum. OneVoice and Held build a sound effect that a test then changes in the
 * respect it examines, while ChordLoop builds a two-bar loop from a step pattern. Measuring
 * windows are sample indices, seconds times kRate, placed so that the part under test is not mixed
 * with its neighbours. The last test covers the note and chord parsers, the second of which
 * ChordLoop also relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/AudioAnalysis.h"
#include "platform/audio/Synth.h"
#include "platform/audio/SynthRecipe.h"

namespace dh {
namespace {

using test::CrossingsPerSecond;
using test::Peak;
using test::Rms;
using test::ToneLevel;

constexpr int kRate = 44100;

EffectRecipe OneVoice(Voice v) {
    EffectRecipe r;
    r.name = "test";
    r.voices.push_back(v);
    return r;
}

// Attack and decay take 1 ms each and sustain is full, so nearly the whole length has a constant
// level. The 10 ms release comes after the length: 1 s held renders as 1.01 s.
Voice Held(Waveform wave, float hz, float seconds) {
    Voice v;
    v.wave = wave;
    v.frequency = hz;
    v.length = seconds;
    v.envelope = {0.001f, 0.001f, 1.0f, 0.01f};
    return v;
}

TEST(SynthTest, RendersTheSameSamplesForTheSameRecipe) {
    Voice noise = Held(Waveform::Noise, 0, 0.2f);
    noise.seed = 7;
    Voice tone = Held(Waveform::Saw, 220, 0.2f);
    tone.unison = 3;
    tone.detuneCents = 12;
    tone.vibratoRate = 5;
    tone.vibratoCents = 20;
    tone.filter = {FilterSpec::Type::LowPass, 3000, 300};
    EffectRecipe recipe = OneVoice(noise);
    recipe.voices.push_back(tone);

    // One synth renders both clips, so a noise generator, phase or filter memory carried over from
    // the first render would show up as a difference in the second.
    Synth synth;
    AudioClip first = synth.Render(recipe);
    AudioClip second = synth.Render(recipe);
    // Two empty clips would compare equal, so the next check proves something only once this one
    // has passed.
    ASSERT_FALSE(first.samples.empty());
    EXPECT_EQ(first.samples, second.samples);

    recipe.voices[0].seed = 8;
    EXPECT_NE(synth.Render(recipe).samples, first.samples) << "the seed picks the noise";
}

struct PitchCase {
    Waveform wave;
    float hz;
};

TEST(SynthTest, EveryWaveformSoundsAtItsPitch) {
    const PitchCase cases[] = {
        {Waveform::Sine, 440}, {Waveform::Square, 220}, {Waveform::Saw, 330}, {Waveform::Triangle, 550}};
    Synth synth;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.wave));
        AudioClip clip = synth.Render(OneVoice(Held(c.wave, c.hz, 1.0f)));
        EXPECT_EQ(clip.sampleRate, kRate);
        EXPECT_NEAR(clip.Duration(), 1.01, 0.001) << "held length plus release";
        // Samples 4410 to 39690, which is 0.1 s to 0.9 s, clear of both attack and release.
        std::size_t from = kRate / 10, to = kRate * 9 / 10;
        // A wave crosses zero twice in a cycle, so 440 Hz gives about 880 crossings a second and
        // half of that is the pitch.
        EXPECT_NEAR(CrossingsPerSecond(clip.samples, kRate, from, to) / 2, c.hz, c.hz * 0.02);
        // One and a half times the pitch is not a harmonic of the wave, so hardly any energy may
        // lie there. This catches a sound that merely crosses zero at the right rate.
        EXPECT_GT(ToneLevel(clip.samples, kRate, c.hz, from, to),
                  5 * ToneLevel(clip.samples, kRate, c.hz * 1.5, from, to));
    }
}

TEST(SynthTest, PitchSlidesFromStartToEndAndThenHolds) {
    Voice v = Held(Waveform::Sine, 880, 1.0f);
    v.frequencyEnd = 220;
    v.slideTime = 0.5f;
    AudioClip clip = Synth().Render(OneVoice(v));
    // The first 50 ms are a tenth of the slide, so the average is already below 880; the bound of
    // 750 leaves room for that.
    double early = CrossingsPerSecond(clip.samples, kRate, 0, kRate / 20) / 2;
    // 0.6 s to 0.9 s lies after the slide ends at 0.5 s and before the release starts at 1 s.
    double late = CrossingsPerSecond(clip.samples, kRate, kRate * 6 / 10, kRate * 9 / 10) / 2;
    EXPECT_GT(early, 750);
    EXPECT_NEAR(late, 220, 5);
}

TEST(SynthTest, EnvelopeRisesDecaysToSustainAndReleases) {
    Voice v = Held(Waveform::Sine, 1000, 0.5f);
    // The level rises until 0.1 s, falls to half at 0.2 s, stays there until 0.5 s and is released
    // by 0.7 s. At 1000 Hz even a 10 ms window holds ten full waves, so its peak follows the
    // envelope.
    v.envelope = {0.1f, 0.1f, 0.5f, 0.2f};
    AudioClip clip = Synth().Render(OneVoice(v));
    ASSERT_NEAR(clip.Duration(), 0.7, 0.001);
    auto at = [](double s) { return std::size_t(s * kRate); };
    // Peak-normalised to the loudest moment, the end of the attack.
    EXPECT_NEAR(Peak(clip.samples, at(0.095), at(0.105)), Peak(clip.samples), 0.01);
    // The middle of the attack, 0.05 s of 0.1 s, stands at about half; the tolerance covers the
    // rise within the window.
    EXPECT_NEAR(Peak(clip.samples, at(0.045), at(0.055)) / Peak(clip.samples), 0.5, 0.05);
    EXPECT_NEAR(Peak(clip.samples, at(0.3), at(0.5)) / Peak(clip.samples), 0.5, 0.02);
    EXPECT_LT(Peak(clip.samples, at(0.69), at(0.7)), 0.01);
}

TEST(SynthTest, LowPassDullsAndHighPassThins) {
    Synth synth;
    Voice noise = Held(Waveform::Noise, 0, 0.5f);
    Voice dull = noise;
    dull.filter = {FilterSpec::Type::LowPass, 300};
    auto noiseSamples = synth.Render(OneVoice(noise)).samples;
    auto dullSamples = synth.Render(OneVoice(dull)).samples;
    // Dividing by the RMS compares the character of the two sounds without their loudness, which
    // filtering changes as well.
    EXPECT_LT(test::Roughness(dullSamples) / Rms(dullSamples),
              test::Roughness(noiseSamples) / Rms(noiseSamples) / 4);

    Voice saw = Held(Waveform::Saw, 110, 0.5f);
    Voice thin = saw;
    thin.filter = {FilterSpec::Type::HighPass, 2000};
    auto sawSamples = synth.Render(OneVoice(saw)).samples;
    auto thinSamples = synth.Render(OneVoice(thin)).samples;
    // Within this steady stretch the saw's 110 Hz lies far below the 2000 Hz cutoff and its
    // fortieth harmonic, 4400 Hz, well above it.
    std::size_t from = kRate / 10, to = kRate * 4 / 10;
    EXPECT_LT(ToneLevel(thinSamples, kRate, 110, from, to), ToneLevel(sawSamples, kRate, 110, from, to) / 8);
    EXPECT_GT(ToneLevel(thinSamples, kRate, 110 * 40, from, to),
              ToneLevel(sawSamples, kRate, 110 * 40, from, to) / 2)
        << "the high harmonics stay";
}

TEST(SynthTest, RepeatsTransposeAndFadeEachCopy) {
    Voice v = Held(Waveform::Sine, 440, 0.1f);
    v.repeat = 3;
    v.repeatEvery = 0.2f;
    // The list is shorter than the number of copies and starts over: copies at 0, 0.2 and 0.4 s
    // sound at 440, 880 and 440 Hz, with gains of 1, 0.5 and 0.25.
    v.repeatSemitones = {0, 12};
    v.repeatGain = 0.5f;
    AudioClip clip = Synth().Render(OneVoice(v));
    auto window = [](double s) { return std::size_t(s * kRate); };
    // The last copy starts at 0.4 s and takes its 0.1 s length plus 0.01 s of release.
    EXPECT_NEAR(clip.Duration(), 0.4 + 0.11, 0.001);
    EXPECT_NEAR(CrossingsPerSecond(clip.samples, kRate, window(0.01), window(0.09)) / 2, 440, 10);
    EXPECT_NEAR(CrossingsPerSecond(clip.samples, kRate, window(0.21), window(0.29)) / 2, 880, 15);
    EXPECT_NEAR(CrossingsPerSecond(clip.samples, kRate, window(0.41), window(0.49)) / 2, 440, 10);
    EXPECT_NEAR(Peak(clip.samples, window(0.2), window(0.3)) / Peak(clip.samples, 0, window(0.1)), 0.5, 0.02);
    EXPECT_NEAR(Peak(clip.samples, window(0.4), window(0.5)) / Peak(clip.samples, 0, window(0.1)), 0.25,
                0.02);
    EXPECT_LT(Peak(clip.samples, window(0.12), window(0.19)), 0.001) << "silent between the copies";
}

TEST(SynthTest, PeakSetsTheLoudestSampleAndLoudRecipesAreKeptBelowFullScale) {
    Voice v = Held(Waveform::Square, 200, 0.2f);
    v.gain = 3;
    EffectRecipe r = OneVoice(v);
    // A peak above zero scales the loudest sample to that value whatever the voice's gain. With
    // zero there is no such target, and a gain of 3 still has to end at 0.98 or less.
    r.peak = 0.6f;
    EXPECT_FLOAT_EQ(Peak(Synth().Render(r).samples), 0.6f);
    r.peak = 0;
    EXPECT_LE(Peak(Synth().Render(r).samples), 0.98f);
}

// Turns a pattern into the steps of one chord track: x is a hit, - holds, spaces only separate,
// and every other character is a rest. The progression has one chord for each of the two bars.
MusicRecipe ChordLoop(std::string pattern) {
    MusicRecipe m;
    m.name = "loop";
    m.tempo = 120;
    m.bars = 2;
    Chord c, g;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(Synth::ParseChord("C", c));
    EXPECT_TRUE(Synth::ParseChord("Am", g));
    m.progression = {c, g};
    MusicTrack t;
    Voice v;
    v.wave = Waveform::Sine;
    v.envelope = {0.01f, 0.01f, 1, 0.05f};
    t.voices.push_back(v);
    t.chord = true;
    t.octave = 4;
    t.legato = 1;
    for (char ch : pattern) {
        if (ch == ' ')
            continue;
        MusicStep s;
        s.kind = ch == 'x' ? MusicStep::Kind::Hit : ch == '-' ? MusicStep::Kind::Hold : MusicStep::Kind::Rest;
        s.velocity = 1;
        t.steps.push_back(s);
    }
    m.tracks.push_back(t);
    return m;
}

TEST(SynthTest, MusicPlaysTheChordOfEachBarAsALoopOfItsLength) {
    MusicRecipe m = ChordLoop("x - - - - - - - - - - - - - - -");
    AudioClip clip = Synth().Render(m);
    // Eight beats of 0.5 s make 4 s, or 176400 samples. The size is exact because a loop, unlike
    // an effect, gets no release tail added.
    ASSERT_EQ(clip.samples.size(), std::size_t(4.0 * kRate)) << "two bars of four beats at 120 bpm";
    auto level = [&](double hz, double from, double to) {
        return ToneLevel(clip.samples, kRate, hz, std::size_t(from * kRate), std::size_t(to * kRate));
    };
    // C and E belong to both chords, so G4 and A4 tell the bars apart; Eb4 is in neither and
    // serves as the quiet reference. The windows stay 0.2 s away from the chord change at 2 s.
    const double C4 = 261.63, E4 = 329.63, G4 = 392.0, A4 = 440.0, Eb4 = 311.13;
    // Bar one is C major, bar two A minor (A C E, voiced inside the octave above C4).
    EXPECT_GT(level(C4, 0.2, 1.8), 10 * level(A4, 0.2, 1.8));
    EXPECT_GT(level(G4, 0.2, 1.8), 10 * level(Eb4, 0.2, 1.8));
    EXPECT_GT(level(E4, 0.2, 1.8), 10 * level(Eb4, 0.2, 1.8));
    EXPECT_GT(level(A4, 2.2, 3.8), 10 * level(G4, 2.2, 3.8));
    EXPECT_GT(level(C4, 2.2, 3.8), 10 * level(G4, 2.2, 3.8));
}

TEST(SynthTest, NotesRingingPastTheEndOfTheLoopGoOnAtItsStart) {
    // Only the last step plays, a short note with a long release.
    std::string pattern(31 * 2, ' ');
    // Filling every second character gives 31 rests with spaces between them, and the hit appended
    // below comes last.
    for (int i = 0; i < 31; ++i)
        pattern[2 * i] = '.';
    pattern += "x";
    MusicRecipe m = ChordLoop(pattern);
    m.tracks[0].voices[0].envelope.release = 0.5f;
    AudioClip clip = Synth().Render(m);
    EXPECT_GT(Peak(clip.samples, 0, kRate / 10), 0.05f) << "the release wraps to the start";
    // Between 1 s and 3 s neither the wrapped release nor the hit itself may be heard.
    EXPECT_LT(Peak(clip.samples, kRate, 3 * kRate), 1e-6f);
}

TEST(SynthTest, ReadsNotesAndChords) {
    struct NoteCase {
        const char* text;
        int midi;
    };
    // Twelve numbers make an octave and C4 is 60, so F#3 is 48 + 6 = 54 and Bb2 is 36 + 10 = 46.
    // Lower case letters are accepted too.
    for (auto c : {NoteCase{"C4", 60}, NoteCase{"A4", 69}, NoteCase{"F#3", 54}, NoteCase{"Bb2", 46},
                   NoteCase{"c5", 72}}) {
        // No note has the number -1, so a parser that reports success without writing a result is
        // caught.
        int midi = -1;
        EXPECT_TRUE(Synth::ParseNote(c.text, midi)) << c.text;
        EXPECT_EQ(midi, c.midi) << c.text;
    }
    for (const char* bad : {"", "H4", "C", "C#", "Cx4", "C444"}) {
        int midi = -1;
        EXPECT_FALSE(Synth::ParseNote(bad, midi)) << bad;
    }
    EXPECT_FLOAT_EQ(Synth::MidiToHz(69), 440.0f);

    struct ChordCase {
        const char* text;
        int root;
        std::vector<int> intervals;
    };
    // The root counts semitones up from C and the intervals count from the root: F#m7 has root 6
    // and the notes 0, 3, 7 and 10 above it.
    for (const auto& c : {ChordCase{"C", 0, {0, 4, 7}}, ChordCase{"Am", 9, {0, 3, 7}},
                          ChordCase{"G7", 7, {0, 4, 7, 10}}, ChordCase{"F#m7", 6, {0, 3, 7, 10}},
                          ChordCase{"Bbmaj7", 10, {0, 4, 7, 11}}, ChordCase{"Dsus2", 2, {0, 2, 7}}}) {
        Chord chord;
        ASSERT_TRUE(Synth::ParseChord(c.text, chord)) << c.text;
        EXPECT_EQ(chord.root, c.root) << c.text;
        EXPECT_EQ(chord.intervals, c.intervals) << c.text;
    }
    // A chord needs a root letter, which "m" lacks, and an ending that is known as a whole, which
    // "major" is not.
    for (const char* bad : {"", "X", "Cmajor", "m"}) {
        Chord chord;
        EXPECT_FALSE(Synth::ParseChord(bad, chord)) << bad;
    }
}

}  // namespace
}  // namespace dh
