/*
 * Computes the samples of effects and music from their recipes. RenderNote picks the RenderWave
 * made for the voice's waveform, which runs each sample through oscillator, filter, envelope,
 * drive and gain. An effect mixes its notes into a buffer that grows; music mixes into a loop of
 * fixed length, where a note that passes the end goes on at the start. Both end in Finish, which
 * removes any offset and sets the level. MusicRendering remembers its track and step, so a piece
 * can be made in slices, and keeps rendered notes until it is done.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

namespace dh {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Small, fast and the same on every machine, unlike the standard distributions.
class NoiseSource {
public:
    // The added 1 keeps seed 0 from giving state 0. The one seed that still does, the largest,
    // gets another start, because the shifts in Next turn 0 into 0 for good.
    explicit NoiseSource(std::uint32_t seed) : state_((seed + 1u) * 2654435761u) {
        if (state_ == 0)
            state_ = 0x9E3779B9u;
    }
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The top 24 bits fit a float exactly. Divided by 2^23 they run from 0 to just under 2, so
        // the result can be -1 but stays below 1.
        return float(state_ >> 8) / float(1u << 23) - 1.0f;  // -1..1
    }

private:
    std::uint32_t state_;
};

// Softens the corner of a jump in a saw or square wave, which would otherwise alias into a
// harsh, out-of-tune buzz at higher notes.
double PolyBlep(double t, double dt) {
    // `t` is the phase since the jump and `dt` the phase covered by one sample, so only the
    // samples right next to the jump change. The correction is -1 at the jump and fades to 0 one
    // sample later; just before the jump it climbs from 0 towards 1. With `dt` 0 neither branch is
    // taken, so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One period of a sine, looked up with linear interpolation: music renders millions of sine
// samples, and std::sin is the slowest part of the loop by far.
class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i)
            values_[i] = float(std::sin(kTwoPi * i / kSize));
    }
    float operator()(double phase) const {
        // The phase must be at least 0 and below 1. The table has one entry more than kSize, so `i
        // + 1` is still inside it for the last step. Phase 0.25 reads entry 1024, the top of the
        // wave.
        double at = phase * kSize;
        int i = int(at);
        float t = float(at - i);
        return values_[i] + (values_[i + 1] - values_[i]) * t;
    }

private:
    float values_[kSize + 1];
};

// Only read once it is built, so rendering threads share it without a lock.
const SineTable kSine;

double Oscillate(Waveform wave, double phase, double increment, float duty, NoiseSource& noise) {
    switch (wave) {
        case Waveform::Sine:
            return kSine(phase);
        case Waveform::Square: {
            double v = phase < duty ? 1.0 : -1.0;
            // A square has two jumps, and each is softened. The upward one is at phase 0, where 1
            // - 1 gives 0, the middle of the jump. The downward one is at `duty`, so the phase is
            // measured again from there: with duty 0.25, phase 0.3 becomes 0.05.
            v += PolyBlep(phase, increment);
            double shifted = phase + 1.0 - duty;
            if (shifted >= 1.0)
                shifted -= 1.0;
            v -= PolyBlep(shifted, increment);
            return v;
        }
        case Waveform::Saw:
            // At phase 0 the raw wave is -1 and the correction takes it to 0, halfway along the
            // fall from 1 to -1.
            return 2.0 * phase - 1.0 - PolyBlep(phase, increment);
        case Waveform::Triangle:
            // Starts at 1, crosses 0 at a quarter and reaches -1 at half. It has no jumps, so it
            // needs no softening.
            return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case Waveform::Noise:
            return noise.Next();
    }
    return 0.0;
}

// Attack and decay shaped so that hits speak at once and die away naturally.
class EnvelopeCurve {
public:
    // The least times keep the inverses finite when a recipe gives 0, and leave a very short ramp
    // where a sudden start would click.
    EnvelopeCurve(const Envelope& e, float hold)
        : attack_(std::max(e.attack, 0.0005f)),
          decay_(std::max(e.decay, 0.0005f)),
          sustain_(std::clamp(e.sustain, 0.0f, 1.0f)),
          hold_(hold),
          inverseAttack_(1.0f / attack_),
          inverseDecay_(1.0f / decay_),
          inverseRelease_(1.0f / std::max(e.release, 0.001f)) {
        // The release starts from the level reached when the hold ends, so a note let go during
        // its attack does not jump. With an attack of 0.1 s and a hold of 0.05 s it falls from
        // 0.5. This calls Gate, so it must follow the members set above.
        holdLevel_ = Gate(hold);
    }
    float At(float t) const {
        if (t < hold_)
            return Gate(t);
        // The release falls as a square: halfway through, a quarter of the hold level is left.
        // Past its end `r` would turn negative and its square would grow again, hence the test.
        float r = 1.0f - (t - hold_) * inverseRelease_;
        return r <= 0 ? 0.0f : holdLevel_ * r * r;
    }

private:
    float Gate(float t) const {
        if (t < attack_)
            return t * inverseAttack_;
        if (t < attack_ + decay_) {
            // Decay bends the same way towards the sustain level: with sustain 0.2, halfway
            // through is 0.2 + 0.8 * 0.25 = 0.4.
            float d = 1.0f - (t - attack_) * inverseDecay_;
            return sustain_ + (1.0f - sustain_) * d * d;
        }
        return sustain_;
    }

    float attack_, decay_, sustain_, hold_;
    float inverseAttack_, inverseDecay_, inverseRelease_;
    float holdLevel_ = 0;
};

// Renders one voice from its start at level voice.gain. The waveform is a template argument so
// that the per-sample loop carries no choice of its own.
template <Waveform kWave>
std::vector<float> RenderWave(const Voice& voice, float semitones, double rate) {
    const float hold = std::max(voice.length, 0.0f);
    const float release = std::max(voice.envelope.release, 0.001f);
    // The note sounds on for its release after the hold, so it is longer than voice.length: a hold
    // of 0.5 s with a release of 0.25 s at 44100 Hz makes 33075 samples.
    const std::size_t count = std::size_t(std::ceil((hold + release) * rate));
    std::vector<float> out(count);

    const double transpose = std::exp2(semitones / 12.0);
    const double f0 = voice.frequency * transpose;
    const double f1 = voice.frequencyEnd > 0 ? voice.frequencyEnd * transpose : f0;
    const double slideSamples =
        std::max(1.0, (voice.slideTime > 0 ? voice.slideTime : std::max(hold, 0.001f)) * rate);
    // The pitch is multiplied by the same factor at each sample, so it slides evenly in semitones:
    // from 1800 to 900 Hz it passes about 1273 Hz halfway. Noise drums have frequency 0, and the
    // floor keeps that from becoming 0 / 0.
    const double slideStep = std::pow(f1 / std::max(f0, 1e-6), 1.0 / slideSamples);

    // Noise has no pitch to detune, so it gets one copy. The limit of 8 is the size of the arrays
    // below.
    const int copies = kWave == Waveform::Noise ? 1 : std::clamp(voice.unison, 1, 8);
    double phase[8] = {}, spread[8] = {};
    NoiseSource noiseSource(voice.seed);
    for (int u = 0; u < copies; ++u) {
        // Spreads the copies evenly from -detune to +detune: three copies with a detune of 10 lie
        // at -10, 0 and 10 cents. The single copy is set apart because copies - 1 would be a
        // division by zero. Dividing by the rate below makes `spread` turn Hz straight into phase
        // per sample.
        double cents = copies == 1 ? 0.0 : -voice.detuneCents + 2.0 * voice.detuneCents * u / (copies - 1);
        spread[u] = std::exp2(cents / 1200.0) / rate;
        // Unison copies start out of step, or they would add up to one loud click.
        phase[u] = copies == 1 ? 0.0 : std::fmod(0.618034 * u, 1.0);
    }
    // Copies out of step add up to about the square root of their number, so four are turned down
    // to half and unison hardly changes the loudness.
    const double copyGain = 1.0 / std::sqrt(double(copies));

    const bool filtered = voice.filter.type != FilterSpec::Type::None;
    const bool lowPass = voice.filter.type == FilterSpec::Type::LowPass;
    // The lower limit also keeps the ratio of the two cutoffs finite and above 0. The upper one is
    // a little below half the sample rate, 19845 Hz at 44100.
    const double c0 = std::clamp<double>(voice.filter.cutoff, 10.0, rate * 0.45);
    const double c1 =
        voice.filter.cutoffEnd > 0 ? std::clamp<double>(voice.filter.cutoffEnd, 10.0, rate * 0.45) : c0;
    // The cutoff moves once in 16 samples, so each move covers 16 samples' share of the way.
    // Unlike the pitch slide it takes the whole note, release included.
    const double cutoffStep = std::pow(c1 / c0, 16.0 / double(std::max<std::size_t>(count, 1)));
    double cutoff = c0;
    double low = 0;
    double coefficient = 0;

    const EnvelopeCurve envelope(voice.envelope, hold);
    const float drive = std::max(voice.drive, 0.0f);
    // Divides by what drive makes of a full-scale sample, so that 1 stays 1 and only the levels
    // between are raised. With drive 0.6 a sample of 0.5 comes out at about 0.72.
    const float driveNorm = drive > 0 ? 1.0f / std::tanh(1.0f + drive) : 1.0f;
    const bool vibrato = voice.vibratoRate > 0 && voice.vibratoCents != 0;
    const float secondsPerSample = float(1.0 / rate);

    double wobble = 1;
    double frequency = f0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = float(i) * secondsPerSample;
        // Recomputed once in 16 samples to spare the loop a sine and a power. The result
        // multiplies the frequency for this sample only and is not stored in it, so a slide under
        // the vibrato still ends where it should.
        if (vibrato && (i & 15) == 0) {
            wobble = std::exp2(voice.vibratoCents / 1200.0 * std::sin(kTwoPi * voice.vibratoRate * t));
        }
        const double f = frequency * wobble;
        if (double(i) < slideSamples)
            frequency *= slideStep;
        double x = 0;
        for (int u = 0; u < copies; ++u) {
            // At most half a period per sample, the highest pitch the sample rate can carry. It
            // also means that taking off 1 once below is enough to keep the phase under 1, as the
            // sine table requires.
            const double increment = std::min(f * spread[u], 0.5);
            x += Oscillate(kWave, phase[u], increment, voice.duty, noiseSource);
            phase[u] += increment;
            if (phase[u] >= 1.0)
                phase[u] -= 1.0;
        }
        x *= copyGain;
        if (filtered) {
            // True for the first sample too, so the coefficient is set before it is used.
            if ((i & 15) == 0) {
                coefficient = 1.0 - std::exp(-kTwoPi * cutoff / rate);
                cutoff *= cutoffStep;
            }
            low += coefficient * (x - low);
            // The high-pass is what the low-pass leaves over, so one filter state serves both.
            x = lowPass ? low : x - low;
        }
        float y = float(x) * envelope.At(t);
        // Drive comes after the envelope, so a note is bent most while it is loud, and before the
        // gain, which then changes only the level. Without drive the step is skipped, as tanh
        // alone would already bend the wave.
        if (drive > 0)
            y = std::tanh(y * (1.0f + drive)) * driveNorm;
        out[i] = y * voice.gain;
    }
    return out;
}

// Adds a rendered note into `out` from sample `begin`; with `wrap` above 0 the buffer is a loop of
// that many samples and the note goes on at its start.
void MixInto(const std::vector<float>& note, std::size_t begin, float gain, std::vector<float>& out,
             std::size_t wrap) {
    if (wrap == 0) {
        // The new samples are zeros, so a note that begins past the end leaves silence before it.
        if (begin + note.size() > out.size())
            out.resize(begin + note.size(), 0.0f);
        for (std::size_t i = 0; i < note.size(); ++i)
            out[begin + i] += note[i] * gain;
        return;
    }
    // The start may itself lie past the end of the loop. In a loop of 1000 samples a note of 100
    // that begins at 950 puts its last 50 samples at 0 to 49; a note longer than the loop goes
    // round again and adds to itself.
    std::size_t index = begin % wrap;
    for (float v : note) {
        out[index] += v * gain;
        if (++index == wrap)
            index = 0;
    }
}

// Semitones from the chord's root for a pattern digit. 1, 3, 5 and 7 are looked up by their place
// in the chord's list, so step 3 is 4 above the root in C and 3 in Am; a chord with too few tones
// uses the number given here. 8 is the first tone an octave up, and 2, 4, 6 and 9 do not depend on
// the chord.
float DegreeOffset(const Chord& chord, int degree) {
    auto tone = [&](std::size_t i, int otherwise) {
        return i < chord.intervals.size() ? chord.intervals[i] : otherwise;
    };
    switch (degree) {
        case 1:
            return float(tone(0, 0));
        case 2:
            return 2;
        case 3:
            return float(tone(1, 4));
        case 4:
            return 5;
        case 5:
            return float(tone(2, 7));
        case 6:
            return 9;
        case 7:
            return float(tone(3, 10));
        case 8:
            return float(tone(0, 0) + 12);
        case 9:
            return 14;
        default:
            return 0;
    }
}

// Takes out what lies below hearing: an offset (a kick's pitch sweep, a saw's or a square's
// uneven halves, a drive's bent wave) that would push the speaker off its rest, thump where a
// sound starts and stops, and eat the mix's headroom. A one-pole high-pass at kDcCutoff; a loop
// is filtered with the state its own end leaves, so that its seam stays seamless.
constexpr double kDcCutoff = 10.0;

void RemoveDc(std::vector<float>& samples, int sampleRate, bool loop) {
    if (samples.empty() || sampleRate <= 0)
        return;
    // How much of the last output carries over to the next: about 0.9986 at 44100 Hz, and smaller
    // at lower rates so that the cutoff stays put.
    const double r = 1.0 - kTwoPi * kDcCutoff / sampleRate;
    double previousIn = 0, previousOut = 0;
    if (loop) {
        // One pass over the loop for the state at its end, which is where its start follows.
        previousIn = samples.back();
        for (float x : samples) {
            previousOut = x - previousIn + r * previousOut;
            previousIn = x;
        }
    }
    for (float& x : samples) {
        double y = x - previousIn + r * previousOut;
        previousIn = x;
        previousOut = y;
        x = float(y);
    }
}

void Finish(std::vector<float>& samples, int sampleRate, float gain, float peak, bool loop) {
    // The offset goes first, since taking it out changes the peaks that are measured below.
    RemoveDc(samples, sampleRate, loop);
    const bool fadeTail = !loop;
    for (float& s : samples)
        s *= gain;
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // A given peak is met exactly, up or down. Without one only sounds above 0.98 are changed: a
    // loudest sample of 1.4 gives a factor of 0.7. Silence is left alone, as it would divide by
    // zero.
    float target = peak > 0 ? peak : std::min(loudest, 0.98f);
    if (loudest > 0 && loudest != target) {
        float k = target / loudest;
        for (float& s : samples)
            s *= k;
    }
    if (fadeTail) {
        // Fades the last 128 samples, or the whole of a shorter sound, down to exactly 0 so that
        // it ends without a click. A loop is left out, because the fade would be heard as a gap at
        // each turn.
        std::size_t n = std::min<std::size_t>(samples.size(), 128);
        for (std::size_t i = 0; i < n; ++i)
            samples[samples.size() - 1 - i] *= float(i) / float(n);
    }
}

}  // namespace

// MIDI note 69 is A4, 440 Hz, and 12 notes make an octave: 57 gives 220 Hz. Fractions are allowed,
// as detuned layers need them.
float Synth::MidiToHz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

// Accepts a letter in either case, one optional sharp or flat, and an octave of one or two digits
// with an optional minus. "C4" is 12 * 5 + 0 = 60, "Bb2" is 12 * 3 + 10 = 46. On false `midi` may
// already have been written.
bool Synth::ParseNote(const std::string& text, int& midi) {
    static const int kPitch[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2)
        return false;
    // Clears the bit that tells small ASCII letters from capitals.
    char letter = char(text[0] & ~0x20);
    if (letter < 'A' || letter > 'G')
        return false;
    int pc = kPitch[letter - 'A'];
    std::size_t i = 1;
    if (text[i] == '#') {
        ++pc;
        ++i;
    } else if (text[i] == 'b') {
        --pc;
        ++i;
    }
    if (i >= text.size())
        return false;
    bool negative = text[i] == '-';
    if (negative)
        ++i;
    if (i >= text.size() || i + 2 < text.size())
        return false;
    int octave = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        octave = octave * 10 + (text[i] - '0');
    }
    if (negative)
        octave = -octave;
    // The pitch may have left its octave here, which the sum puts right: Cb4 is 59, the B below.
    // The range is tested last because of this, so "Cb-1" is refused.
    midi = 12 * (octave + 1) + pc;
    return midi >= 0 && midi <= 127;
}

bool Synth::ParseChord(const std::string& text, Chord& out) {
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},      {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},       {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},      {"add9", {0, 4, 7, 14}}, {"m9", {0, 3, 7, 10, 14}}, {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},    {"5", {0, 7}},
    };
    int midi = 0;
    if (text.empty())
        return false;
    // Only a sharp or flat right after the letter belongs to the root; the rest must match a
    // quality exactly. "Bbm7" splits into "Bb" and "m7".
    std::size_t rootLength = text.size() > 1 && (text[1] == '#' || text[1] == 'b') ? 2 : 1;
    // The octave is added only so that ParseNote can read the root, and the remainder by 12 takes
    // it out again: "Bb4" is 70, which leaves 10.
    if (!ParseNote(text.substr(0, rootLength) + "4", midi))
        return false;
    auto quality = kQualities.find(text.substr(rootLength));
    if (quality == kQualities.end())
        return false;
    out.name = text;
    out.root = ((midi % 12) + 12) % 12;
    out.intervals = quality->second;
    return true;
}

// Fills `out` with the layers of a kit drum, replacing what it held. An unknown name returns false
// and leaves it empty.
bool Synth::DrumVoices(const std::string& kind, std::vector<Voice>& out) {
    out.clear();
    auto voice = [&](Waveform wave, float freq, float freqEnd, float slide, Envelope env,
                     float gain) -> Voice& {
        // The returned reference points into `out`, and the next call may move the layers. A layer
        // must therefore be finished before the next one is added, or reached through its index.
        Voice v;
        v.wave = wave;
        v.frequency = freq;
        v.frequencyEnd = freqEnd;
        v.slideTime = slide;
        v.length = 0.0f;
        v.envelope = env;
        v.gain = gain;
        out.push_back(v);
        return out.back();
    };
    if (kind == "kick") {
        voice(Waveform::Sine, 160, 42, 0.09f, {0.001f, 0.3f, 0.0f, 0.05f}, 1.0f).length = 0.28f;
        voice(Waveform::Noise, 0, 0, 0, {0.0005f, 0.012f, 0.0f, 0.01f}, 0.25f).filter = {
            FilterSpec::Type::HighPass, 2500};
        // Set by index, since the reference to the first layer may be stale once the second is
        // added.
        out[0].drive = 0.6f;
    } else if (kind == "snare") {
        Voice& body = voice(Waveform::Triangle, 210, 160, 0.05f, {0.001f, 0.09f, 0.0f, 0.04f}, 0.55f);
        body.length = 0.09f;
        Voice& rattle = voice(Waveform::Noise, 0, 0, 0, {0.001f, 0.16f, 0.0f, 0.06f}, 0.6f);
        rattle.length = 0.16f;
        rattle.filter = {FilterSpec::Type::HighPass, 1400};
    } else if (kind == "hat") {
        Voice& v = voice(Waveform::Noise, 0, 0, 0, {0.0005f, 0.035f, 0.0f, 0.02f}, 0.35f);
        v.length = 0.035f;
        v.filter = {FilterSpec::Type::HighPass, 7500};
    } else if (kind == "openhat") {
        Voice& v = voice(Waveform::Noise, 0, 0, 0, {0.001f, 0.22f, 0.1f, 0.12f}, 0.3f);
        v.length = 0.2f;
        v.filter = {FilterSpec::Type::HighPass, 6500};
    } else if (kind == "shaker") {
        Voice& v = voice(Waveform::Noise, 0, 0, 0, {0.012f, 0.04f, 0.0f, 0.03f}, 0.25f);
        v.length = 0.05f;
        v.filter = {FilterSpec::Type::HighPass, 5000};
    } else if (kind == "clap") {
        Voice& v = voice(Waveform::Noise, 0, 0, 0, {0.001f, 0.02f, 0.2f, 0.08f}, 0.5f);
        v.length = 0.02f;
        v.filter = {FilterSpec::Type::HighPass, 1100};
        v.repeat = 3;
        v.repeatEvery = 0.011f;
        v.repeatGain = 0.9f;
    } else if (kind == "tom") {
        Voice& v = voice(Waveform::Sine, 190, 110, 0.2f, {0.001f, 0.25f, 0.0f, 0.08f}, 0.8f);
        v.length = 0.25f;
    } else {
        return false;
    }
    return true;
}

// Turns the waveform, known only at run time, into the template argument, once per note instead of
// once per sample.
std::vector<float> Synth::RenderNote(const Voice& voice, float semitones) const {
    switch (voice.wave) {
        case Waveform::Sine:
            return RenderWave<Waveform::Sine>(voice, semitones, sampleRate_);
        case Waveform::Square:
            return RenderWave<Waveform::Square>(voice, semitones, sampleRate_);
        case Waveform::Saw:
            return RenderWave<Waveform::Saw>(voice, semitones, sampleRate_);
        case Waveform::Triangle:
            return RenderWave<Waveform::Triangle>(voice, semitones, sampleRate_);
        case Waveform::Noise:
            return RenderWave<Waveform::Noise>(voice, semitones, sampleRate_);
    }
    return {};
}

std::size_t Synth::SampleAt(double seconds) const {
    // Rounds a time to the nearest sample and takes times below 0 as 0. Callers pass times from
    // the start of the sound, so the rounding does not add up from note to note.
    return std::size_t(std::llround(std::max(seconds, 0.0) * sampleRate_));
}

AudioClip Synth::Render(const EffectRecipe& recipe) const {
    AudioClip clip;
    clip.name = recipe.name;
    clip.sampleRate = sampleRate_;
    for (const Voice& voice : recipe.voices) {
        int repeats = std::max(voice.repeat, 1);
        for (int n = 0; n < repeats; ++n) {
            // The list starts over when there are more repeats than entries: 0, 4, 7 with four
            // repeats plays 0, 4, 7, 0.
            float semitones = voice.repeatSemitones.empty()
                                  ? 0.0f
                                  : voice.repeatSemitones[std::size_t(n) % voice.repeatSemitones.size()];
            Voice copy = voice;
            // Gives each repeat other noise, so that a row of noise hits does not sound like one
            // sample played again.
            copy.seed = voice.seed + std::uint32_t(n) * 7919u;
            // Each repeat starts `repeatEvery` after the one before and is scaled by `repeatGain`
            // once more: 0.9 gives 1, 0.9 and 0.81.
            MixInto(RenderNote(copy, semitones), SampleAt(voice.start + n * voice.repeatEvery),
                    std::pow(voice.repeatGain, float(n)), clip.samples, 0);
        }
    }
    Finish(clip.samples, sampleRate_, recipe.gain, recipe.peak, false);
    // Grown note by note, the buffer may hold up to twice its samples; clips stay for the whole run.
    clip.samples.shrink_to_fit();
    return clip;
}

AudioClip Synth::Render(const MusicRecipe& recipe) const {
    MusicRendering rendering(*this, recipe);
    rendering.Continue([] { return true; });
    return rendering.Take();
}

MusicRendering::MusicRendering(const Synth& synth, MusicRecipe recipe)
    : synth_(synth), recipe_(std::move(recipe)) {
    clip_.name = recipe_.name;
    clip_.sampleRate = synth_.sampleRate_;
    length_ = synth_.SampleAt(recipe_.LengthSeconds());
    // A piece without steps or samples counts as done from the start and yields an empty clip.
    // Mixing into it would take a remainder by a loop length of 0.
    if (recipe_.TotalSteps() <= 0 || length_ == 0) {
        length_ = 0;
        done_ = true;
    } else
        clip_.samples.assign(length_, 0.0f);
}

// A loop plays the same note many times (every hat, most bass notes): each distinct note of a
// layer is rendered once and mixed in wherever it sounds, like a sampler would.
const std::vector<float>& MusicRendering::Note(std::size_t track, std::size_t layer, float pitch, int held) {
    // Everything that can change the samples of a note within one piece is in the key; loudness is
    // not, as it is applied when mixing.
    auto key = std::make_tuple(track, layer, pitch, held);
    auto it = notes_.find(key);
    if (it != notes_.end())
        return it->second;
    const MusicTrack& t = recipe_.tracks[track];
    Voice v = t.voices[layer];
    // Tracks that use the same noise drum get different noise.
    v.seed = v.seed + std::uint32_t(track) * 104729u;
    // A drum hit passes -1 and keeps the pitch and length of its voice.
    if (pitch >= 0) {
        // A layer tuned away from A4 keeps that interval to the note (a sub an octave down).
        float offset = 12.0f * std::log2(std::max(v.frequency, 1.0f) / 440.0f);
        // The slide is kept as a ratio and put on the new pitch, so a voice that falls an octave
        // does so from every note.
        float ratio = v.frequencyEnd > 0 ? v.frequencyEnd / v.frequency : 0.0f;
        v.frequency = Synth::MidiToHz(pitch + offset);
        v.frequencyEnd = ratio > 0 ? v.frequency * ratio : 0.0f;
        v.length = float(held * recipe_.StepSeconds() * t.legato);
    }
    // A map does not move its entries when others are added, so the reference stays good until
    // Continue clears the notes.
    return notes_.emplace(key, synth_.RenderNote(v, 0)).first->second;
}

// Mixes in what one track plays at step g of the loop.
void MusicRendering::RenderStep(std::size_t trackIndex, int g) {
    const MusicTrack& track = recipe_.tracks[trackIndex];
    const int totalSteps = recipe_.TotalSteps();
    const int patternLength = int(track.steps.size());
    const MusicStep& s = track.steps[std::size_t(g % patternLength)];
    // A hold makes no sound of its own: the step that started the note has already counted it.
    if (s.kind == MusicStep::Kind::Rest || s.kind == MusicStep::Kind::Hold)
        return;
    int held = 1;
    // Counts the holds that follow, on into the next round of the pattern but not past the end of
    // the piece. "1 - - ." gives 3.
    while (g + held < totalSteps &&
           track.steps[std::size_t((g + held) % patternLength)].kind == MusicStep::Kind::Hold) {
        ++held;
    }
    static const Chord fallback;
    const int stepsPerBar = recipe_.stepsPerBeat * recipe_.beatsPerBar;
    // The bar picks the chord: with 16 steps to a bar, step 37 is in bar 2 counted from 0 and
    // takes the third chord of four.
    const Chord& chord = recipe_.progression.empty()
                             ? fallback
                             : recipe_.progression[std::size_t(g / stepsPerBar) % recipe_.progression.size()];
    // The C of the track's octave, numbered as in ParseNote: octave 2 gives 36.
    const int base = 12 * (track.octave + 1);
    // The notes this step sounds. With octave 2 over Am, whose root is 9, "5," gives 36 + 9 + 7 -
    // 12 = 40, an E. A hit on a chord track at octave 4 gives 69, 60 and 64. A hit on a drum
    // without "chord" leaves the list empty.
    std::vector<float> pitches;
    if (s.kind == MusicStep::Kind::Note) {
        pitches.push_back(float(s.midi));
    } else if (s.kind == MusicStep::Kind::Degree) {
        pitches.push_back(float(base + chord.root) + DegreeOffset(chord, s.degree) + 12.0f * s.octaveShift);
    } else if (track.chord) {
        // Close voicing inside one octave keeps the chord changes smooth.
        for (int interval : chord.intervals)
            pitches.push_back(float(base + (chord.root + interval) % 12));
    } else if (!track.isDrum) {
        pitches.push_back(float(base + chord.root));
    }
    const double step = recipe_.StepSeconds();
    // Swing delays the odd steps only: with steps of 0.125 s and swing 0.2, step 3 starts at 0.375
    // + 0.025 = 0.4 s.
    const double at = g * step + ((g % 2 == 1) ? recipe_.swing * step : 0.0);
    const float velocity = s.kind == MusicStep::Kind::Hit ? s.velocity : 1.0f;
    for (std::size_t layer = 0; layer < track.voices.size(); ++layer) {
        const std::size_t begin = synth_.SampleAt(at + track.voices[layer].start);
        if (track.isDrum && pitches.empty()) {
            MixInto(Note(trackIndex, layer, -1, 0), begin, velocity * track.gain, clip_.samples, length_);
            continue;
        }
        // Keeps a chord about as loud as a single note: each note of a triad is played at about
        // 0.58.
        const float gain = velocity * track.gain / std::sqrt(float(pitches.size()));
        for (float pitch : pitches)
            MixInto(Note(trackIndex, layer, pitch, held), begin, gain, clip_.samples, length_);
    }
}

// Works until the piece is done or `more` returns false, and returns whether it is done. `more` is
// asked after each step, so every call gets at least one step further, and the next call goes on
// from there.
bool MusicRendering::Continue(const std::function<bool()>& more) {
    const int totalSteps = recipe_.TotalSteps();
    while (!done_) {
        if (track_ < recipe_.tracks.size()) {
            // A track without steps is passed over, as RenderStep would take a remainder by its
            // pattern length of 0.
            if (recipe_.tracks[track_].steps.empty() || step_ >= totalSteps) {
                ++track_;
                step_ = 0;
                continue;
            }
            RenderStep(track_, step_++);
        } else {
            // Runs once, after the last track, because the level and the offset depend on the
            // whole mix. The flag set below keeps a later call from applying the gain again.
            Finish(clip_.samples, clip_.sampleRate, recipe_.gain, recipe_.peak, true);
            notes_.clear();
            done_ = true;
            break;
        }
        if (!more())
            break;
    }
    return done_;
}

AudioClip MusicRendering::Take() {
    // Finishes what earlier calls left over. The clip is then moved out while the piece stays
    // marked as done, so take it only once.
    Continue([] { return true; });
    return std::move(clip_);
}

}  // namespace dh
