#pragma once
// The recipes the synthesiser renders: a sound effect is a set of layered voices, a music loop a
// tempo, a chord progression and tracks of notes played by one instrument each. Recipes are plain data
// read from content/sounds/ (see SoundRecipes for the file format).
#include <cstdint>
#include <string>
#include <vector>

namespace dh {

enum class Waveform { Sine, Square, Saw, Triangle, Noise };

// Attack to full level, decay to `sustain`, held for the voice's length, then released.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.1f;
};

// One-pole filter; the cutoff glides exponentially from `cutoff` to `cutoffEnd` over the voice.
struct FilterSpec {
    enum class Type { None, LowPass, HighPass };
    Type type = Type::None;
    float cutoff = 1000;
    float cutoffEnd = 0;  // 0: the cutoff stays
};

struct Voice {
    Waveform wave = Waveform::Sine;
    float frequency = 440;
    float frequencyEnd = 0;  // 0: no pitch slide
    float slideTime = 0;     // seconds of the slide (exponential); 0: over the held length
    float start = 0;         // seconds from the start of the clip (effects)
    float length = 0.2f;     // seconds held before the release
    Envelope envelope;
    float gain = 1;
    float duty = 0.5f;  // square only: the high part of a period
    int unison = 1;     // copies spread evenly over ±detuneCents
    float detuneCents = 0;
    float vibratoRate = 0;  // Hz
    float vibratoCents = 0;
    FilterSpec filter;
    float drive = 0;  // soft saturation; 0 is clean
    // Repeats of the whole voice, `repeatEvery` seconds apart, the n-th transposed by
    // repeatSemitones[n % size] and scaled by repeatGain^n (ticks, arpeggios).
    int repeat = 1;
    float repeatEvery = 0;
    std::vector<float> repeatSemitones;
    float repeatGain = 1;
    std::uint32_t seed = 1;  // noise
};

struct EffectRecipe {
    std::string name;
    std::vector<Voice> voices;
    float gain = 1;
    float peak = 0;  // when above 0 the clip is scaled so that its loudest sample reaches it
};

// A chord of the progression: a root (MIDI pitch class 0..11) and intervals above it.
struct Chord {
    std::string name;
    int root = 0;
    std::vector<int> intervals{0, 4, 7};
};

// One step of a track's pattern.
struct MusicStep {
    enum class Kind { Rest, Hold, Note, Degree, Hit };
    Kind kind = Kind::Rest;
    int midi = 60;        // Note
    int degree = 1;       // Degree: 1, 3, 5, 7 are chord tones, 8 the root an octave up
    int octaveShift = 0;  // Degree
    float velocity = 1;   // Hit: accented 1, plain 0.7
};

struct MusicTrack {
    std::string name;
    // The instrument, in layers. Each note plays every layer at the note's pitch, shifted by the
    // layer's distance from A4 (a layer at 220 Hz sounds an octave below the note); a drum's
    // layers keep their own pitch.
    std::vector<Voice> voices;
    bool isDrum = false;
    bool chord = false;   // hits play the whole chord of the bar
    int octave = 4;       // where chord degrees and chords sit
    float legato = 0.9f;  // share of a note's steps that it is held
    float gain = 1;
    std::vector<MusicStep> steps;  // looped over the song
};

struct MusicRecipe {
    std::string name;
    float tempo = 100;  // beats per minute
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    int bars = 8;
    float swing = 0;                 // 0..0.5: how late every second step falls, as a share of a step
    std::vector<Chord> progression;  // one chord per bar, repeated
    std::vector<MusicTrack> tracks;
    float gain = 1;
    float peak = 0;

    double StepSeconds() const { return 60.0 / tempo / stepsPerBeat; }
    int TotalSteps() const { return bars * beatsPerBar * stepsPerBeat; }
    double LengthSeconds() const { return StepSeconds() * TotalSteps(); }
};

}  // namespace dh
