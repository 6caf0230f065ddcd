#pragma once
// The sound recipes of the game, read from content/sounds/*.json, and the clips rendered from
// them into the clip library (music when it is first played). A bad entry is reported with its file and line
// (and its place in the file) and skipped; the rest of the file still loads.
//
// A file is an object of named recipes. An effect has "voices"; music has "tempo", "progression"
// and "tracks":
//   "sfx_click_1": { "peak": 0.6, "voices": [
//       { "wave": "sine", "freq": 1800, "freqEnd": 900, "length": 0.01,
//         "envelope": { "attack": 0.001, "decay": 0.02, "sustain": 0, "release": 0.02 } } ] }
//   "music_menu": { "tempo": 84, "bars": 8, "progression": ["C", "Am", "F", "G"],
//       "tracks": [ { "name": "bass", "voice": { ... }, "octave": 2,
//                     "pattern": "1 - - - . . 5, . 1 - . . 3 . 5 ." },
//                   { "name": "kick", "drum": "kick", "pattern": "x . . . x . . . x . . . x . . ." } ] }
// Voice fields: wave (sine|square|saw|triangle|noise), freq or note, freqEnd or noteEnd, slide,
// start, length, gain, duty, drive, seed, envelope {attack, decay, sustain, release},
// filter {type: lowpass|highpass, cutoff, cutoffEnd}, vibrato {rate, cents},
// unison {voices, detune}, repeat {count, every, semitones, gain}. A track's voice (one, or a list
// of layers) takes its pitch from the notes: instead of freq and length it has "transpose" and
// "bend" in semitones.
// Pattern steps: "." rest, "-" hold the previous note, "C4"/"F#3" a note, "1" "3" "5" "7" "8" a
// tone of the bar's chord (suffix "'" an octave up, "," down), "x"/"X" a hit (a drum, or the
// whole chord on a track with "chord": true), "X" accented.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/Synth.h"
#include "platform/audio/SynthRecipe.h"

namespace dh {

class SoundRecipes {
public:
    // Every *.json file of the folder, in name order. False when any entry was bad.
    bool LoadFolder(const std::filesystem::path& folder);
    bool LoadFile(const std::filesystem::path& file);
    // `fileName` is what problems are reported against.
    bool LoadText(std::string_view text, const std::string& fileName);

    const std::vector<EffectRecipe>& Effects() const { return effects_; }
    const std::vector<MusicRecipe>& Music() const { return music_; }
    const EffectRecipe* FindEffect(const std::string& name) const;
    const MusicRecipe* FindMusic(const std::string& name) const;

    // Renders every effect whose name the library does not hold yet into it, and gives it every
    // such piece of music to render the first time it is played (a piece is seconds of samples:
    // the menu's is then never held beside the battle's before a battle); returns how many clips
    // were added.
    int RenderInto(AudioClipLibrary& library, const Synth& synth = Synth()) const;

    // Every problem met so far, as "file:line: message" (also written to the log).
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void Report(std::string line);
    bool NameTaken(const std::string& name) const;

    std::vector<EffectRecipe> effects_;
    std::vector<MusicRecipe> music_;
    std::vector<std::string> problems_;
};

}  // namespace dh
