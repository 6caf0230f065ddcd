#pragma once
// Turns recipes into clips. Rendering is deterministic: the same recipe always gives the same
// samples (noise comes from a seeded generator of its own). Music renders as a seamless loop:
// notes that ring past the end of the loop continue at its start.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <tuple>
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
    friend class MusicRendering;

    // One voice from its start, transposed by `semitones`.
    std::vector<float> RenderNote(const Voice& voice, float semitones) const;
    std::size_t SampleAt(double seconds) const;

    int sampleRate_;
};

// A piece of music rendered a little at a time, for a caller that must not stop for the whole of
// it (a page that would stop answering): the same samples as Synth::Render, however it is cut.
class MusicRendering {
public:
    MusicRendering(const Synth& synth, MusicRecipe recipe);

    // Renders on, one step of one track at a time, while `more` says there is time left (asked
    // after each); true once the clip is whole.
    bool Continue(const std::function<bool()>& more);
    bool Done() const { return done_; }
    const std::string& Name() const { return recipe_.name; }
    // How many samples the whole clip has.
    std::size_t Length() const { return length_; }
    // The clip, rendered to its end first if need be.
    AudioClip Take();

private:
    const std::vector<float>& Note(std::size_t track, std::size_t layer, float pitch, int held);
    void RenderStep(std::size_t track, int step);

    Synth synth_;
    MusicRecipe recipe_;
    AudioClip clip_;
    std::size_t length_ = 0;
    std::map<std::tuple<std::size_t, std::size_t, float, int>, std::vector<float>> notes_;
    std::size_t track_ = 0;
    int step_ = 0;
    bool done_ = false;
};

}  // namespace dh
