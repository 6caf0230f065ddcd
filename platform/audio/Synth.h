#pragma once
// Turns recipes into clips. Rendering is deterministic: the same recipe always gives the same
// samples (noise comes from a seeded generator of its own). Music renders as a seamless loop:
// notes that ring past the end of the loop continue at its start.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SynthRecipe.h"

namespace dh {

class Synth {
public:
    explicit Synth(int sampleRate = 44100) : sampleRate_(sampleRate) {}

    AudioClip Render(const EffectRecipe& recipe) const;
    AudioClip Render(const MusicRecipe& recipe) const;

    // The layers of a drum of the built-in kit: "kick", "snare", "hat", "openhat", "clap",
    // "tom", "shaker"; false for another name.
    static bool DrumVoices(const std::string& kind, std::vector<Voice>& out);
    // Parses "C", "Am", "G7", "Dm7", "Cmaj7", "Fsus2", "Esus4", "Bdim", "Caug" (roots may carry
    // '#' or 'b'); false for anything else.
    static bool ParseChord(const std::string& text, Chord& out);
    // "C4", "F#3", "Bb2" to a MIDI number (C4 = 60); false when malformed.
    static bool ParseNote(const std::string& text, int& midi);
    static float MidiToHz(float midi);

    int SampleRate() const { return sampleRate_; }

private:
    // One voice from its start, transposed by `semitones`.
    std::vector<float> RenderNote(const Voice& voice, float semitones) const;
    std::size_t SampleAt(double seconds) const;

    int sampleRate_;
};

}  // namespace dh
