/*
 * Turns JSON text into named effect and music recipes, and those into clips for the library.
 * Loading goes from folder to file to text, where each entry goes to ReadMusic or ReadEffect,
 * which pass its parts down to the track, voice and pattern readers. The readers fill the recipe
 * in place and report through EntryReader; LoadText keeps a recipe only if its problem count did
 * not grow. Several loads add to the same lists, where effects and music share one set of names.
 * RenderInto comes after loading: it renders effects at once on several threads and hands music
 * over as functions to run later.
 */
#include "platform/audio/SoundRecipes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/assets/EntryReader.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

using Range = EntryReader::Range;

// Reads a pitch given either in Hz or as a note name, and refuses both together, since neither
// could be preferred. A note goes through its MIDI number: "A4" is 69 and becomes 440 Hz, "C4" is
// 60 and becomes about 261.6 Hz.
void ReadPitch(const EntryReader& r, const char* freqKey, const char* noteKey, float& out) {
    if (r.Has(freqKey) && r.Has(noteKey)) {
        r.At(noteKey).Bad(std::string("give either \"") + freqKey + "\" or \"" + noteKey + "\"");
        return;
    }
    r.Number(freqKey, out, Range::Between(1, 20000));
    std::string text;
    int midi = 0;
    if (!r.Text(noteKey, text))
        return;
    if (!Synth::ParseNote(text, midi)) {
        r.At(noteKey).Bad("\"" + text + "\" is no note (like \"C4\", \"F#3\" or \"Bb2\")");
        return;
    }
    out = Synth::MidiToHz(float(midi));
}

// `instrument`: the voice of a music track, whose pitch comes from the notes.
void ReadVoice(const EntryReader& r, Voice& v, bool instrument) {
    // The list holds the keys of both uses of a voice. A key that does not fit this use is caught
    // below instead, where the message can say what to write in its place.
    if (!r.Members({"wave", "freq", "note", "freqEnd", "noteEnd", "slide", "start", "length", "gain", "duty",
                    "drive", "seed", "envelope", "filter", "vibrato", "unison", "repeat", "transpose",
                    "bend"})) {
        return;
    }
    std::string wave;
    if (r.Text("wave", wave)) {
        static const std::pair<const char*, Waveform> kWaves[] = {{"sine", Waveform::Sine},
                                                                  {"square", Waveform::Square},
                                                                  {"saw", Waveform::Saw},
                                                                  {"triangle", Waveform::Triangle},
                                                                  {"noise", Waveform::Noise}};
        auto it =
            std::find_if(std::begin(kWaves), std::end(kWaves), [&](auto& w) { return wave == w.first; });
        if (it == std::end(kWaves))
            r.At("wave").Bad("unknown wave \"" + wave + "\" (sine, square, saw, triangle, noise)");
        else
            v.wave = it->second;
    }
    if (instrument) {
        for (const char* key : {"freq", "note", "start", "length", "repeat"}) {
            if (r.Has(key)) {
                r.At(key).Bad(
                    std::string("a track's notes decide \"") + key + "\"" +
                    (std::string(key) == "freq" || std::string(key) == "note" ? "; use \"transpose\"" : ""));
            }
        }
        float transpose = 0, bend = 0;
        r.Number("transpose", transpose, Range::Between(-48, 48));
        r.Number("bend", bend, Range::Between(-48, 48));
        for (const char* key : {"freqEnd", "noteEnd"}) {
            if (r.Has(key))
                r.At(key).Bad("a track's voice slides with \"bend\" in semitones");
        }
        // The 440 is a reference, not the pitch heard: MusicRendering::Note measures how far the
        // voice lies from A4 and moves every note by that much. A transpose of -12 gives 220 Hz,
        // so each note sounds an octave down. The bend is kept as a ratio to the start, so a bend
        // of 12 ends at twice the frequency whatever the note.
        v.frequency = 440.0f * std::exp2(transpose / 12.0f);
        if (bend != 0)
            v.frequencyEnd = v.frequency * std::exp2(bend / 12.0f);
    } else {
        for (const char* key : {"transpose", "bend"}) {
            if (r.Has(key))
                r.At(key).Bad(std::string("\"") + key + "\" belongs to a track's voice");
        }
        ReadPitch(r, "freq", "note", v.frequency);
        ReadPitch(r, "freqEnd", "noteEnd", v.frequencyEnd);
        r.Number("start", v.start, Range::Between(0, 10));
        r.Number("length", v.length, Range::Between(0, 10));
    }
    r.Number("slide", v.slideTime, Range::Between(0, 10));
    r.Number("gain", v.gain, Range::Between(0, 4));
    // At 0 or 1 a square wave would never change sides and would be a constant, so both ends are
    // kept out.
    r.Number("duty", v.duty, Range::Between(0.01f, 0.99f));
    r.Number("drive", v.drive, Range::Between(0, 20));
    // Read only when given, so that a layer without a seed keeps the one ReadVoices set for it.
    // The range has no negative values, so the cast to unsigned keeps the number as written.
    if (r.Has("seed")) {
        int seed = 1;
        r.Integer("seed", seed, Range::Between(0, 1 << 30));
        v.seed = std::uint32_t(seed);
    }
    // Attack, decay and release are times in seconds; sustain is a level, the share of full
    // loudness that remains after the decay.
    if (auto e = r.Member("envelope"); e && e->Members({"attack", "decay", "sustain", "release"})) {
        e->Number("attack", v.envelope.attack, Range::Between(0, 10));
        e->Number("decay", v.envelope.decay, Range::Between(0, 10));
        e->Number("sustain", v.envelope.sustain, Range::Between(0, 1));
        e->Number("release", v.envelope.release, Range::Between(0, 10));
    }
    if (auto f = r.Member("filter"); f && f->Members({"type", "cutoff", "cutoffEnd"})) {
        std::string type;
        if (!f->Has("type"))
            f->Bad("a filter needs a \"type\" (lowpass or highpass)");
        else if (f->Text("type", type)) {
            if (type == "lowpass")
                v.filter.type = FilterSpec::Type::LowPass;
            else if (type == "highpass")
                v.filter.type = FilterSpec::Type::HighPass;
            else
                f->At("type").Bad("unknown filter \"" + type + "\" (lowpass or highpass)");
        }
        // Read even after a bad type, so that one load reports the mistakes in the cutoffs as
        // well.
        f->Number("cutoff", v.filter.cutoff, Range::Between(10, 20000));
        f->Number("cutoffEnd", v.filter.cutoffEnd, Range::Between(10, 20000));
    }
    if (auto p = r.Member("vibrato"); p && p->Members({"rate", "cents"})) {
        p->Number("rate", v.vibratoRate, Range::Between(0, 40));
        // A cent is a hundredth of a semitone, so the limit of 1200 lets the pitch swing by an
        // octave each way.
        p->Number("cents", v.vibratoCents, Range::Between(0, 1200));
    }
    if (auto p = r.Member("unison"); p && p->Members({"voices", "detune"})) {
        // The limit of 8 matches the fixed arrays that RenderWave keeps for its copies; raise both
        // together.
        p->Integer("voices", v.unison, Range::Between(1, 8));
        p->Number("detune", v.detuneCents, Range::Between(0, 100));
    }
    // For a track's voice "repeat" was already reported above, so it is not read here.
    if (auto p = r.Member("repeat");
        !instrument && p && p->Members({"count", "every", "semitones", "gain"})) {
        p->Integer("count", v.repeat, Range::Between(1, 64));
        p->Number("every", v.repeatEvery, Range::Between(0, 5));
        p->Number("gain", v.repeatGain, Range::Between(0, 2));
        p->Numbers("semitones", v.repeatSemitones, "a list of numbers");
    }
}

// One or several layered voices.
void ReadVoices(const EntryReader& r, std::vector<Voice>& out, bool instrument) {
    // A single object is a single layer, without a list around it. Layers are appended to `out`,
    // so a caller that wants only these must pass it empty.
    if (r.Value().is_object()) {
        out.emplace_back();
        ReadVoice(r, out.back(), instrument);
        return;
    }
    if (r.Size() == 0) {
        r.NotA("a voice or a list of voices");
        return;
    }
    for (std::size_t i = 0; i < r.Size(); ++i) {
        out.emplace_back();
        // Layers get seeds 1, 2, 3 and so on, so that two noise layers do not play the same noise.
        // It is set before ReadVoice, which lets a "seed" in the file win.
        out.back().seed = std::uint32_t(i + 1);
        ReadVoice(r.At(i), out.back(), instrument);
    }
}

// Reads one word of a pattern. The token must not be empty, as its first character is looked at
// unchecked; ReadPattern splits at white space and so never passes an empty one. On false the step
// may be half filled and must be dropped.
bool ParseStep(const std::string& token, MusicStep& step) {
    if (token == ".") {
        step.kind = MusicStep::Kind::Rest;
        return true;
    }
    if (token == "-") {
        step.kind = MusicStep::Kind::Hold;
        return true;
    }
    if (token == "x" || token == "X") {
        step.kind = MusicStep::Kind::Hit;
        step.velocity = token == "X" ? 1.0f : 0.7f;
        return true;
    }
    // A digit cannot begin a note name, so the two forms never collide. The marks add up: "5,," is
    // tone 5 two octaves down and "1'" is tone 1 one octave up. A second digit is refused, so "10"
    // is no step.
    if (token[0] >= '1' && token[0] <= '9') {
        step.kind = MusicStep::Kind::Degree;
        step.degree = token[0] - '0';
        step.octaveShift = 0;
        for (std::size_t i = 1; i < token.size(); ++i) {
            if (token[i] == '\'')
                ++step.octaveShift;
            else if (token[i] == ',')
                --step.octaveShift;
            else
                return false;
        }
        return true;
    }
    step.kind = MusicStep::Kind::Note;
    return Synth::ParseNote(token, step.midi);
}

// Reads a pattern from one text or from a list of texts, which are joined into one long run of
// steps. Each text keeps its own reader, so a bad step is reported at the text that holds it.
void ReadPattern(const EntryReader& r, std::vector<MusicStep>& steps) {
    std::vector<EntryReader> parts;
    if (r.Value().is_string()) {
        parts.push_back(r);
    } else if (r.Size() > 0 && std::all_of(r.Value().begin(), r.Value().end(),
                                           [](const nlohmann::json& e) { return e.is_string(); })) {
        for (std::size_t i = 0; i < r.Size(); ++i)
            parts.push_back(r.At(i));
    } else {
        r.NotA("a pattern text or a list of them");
        return;
    }
    for (const EntryReader& part : parts) {
        std::istringstream tokens(part.Value().get<std::string>());
        std::string token;
        while (tokens >> token) {
            MusicStep step;
            if (token == "|")
                continue;  // bar lines, for the reader's eye
            if (!ParseStep(token, step)) {
                // The number counts on from the first text of a list and leaves bar lines out: in
                // "x . | q" the "q" is step 3.
                part.Bad("step " + std::to_string(steps.size() + 1) + ": \"" + token +
                         "\" is no step (., -, x, X, a note like C4, or a chord tone 1-9 with ' or ,)");
                continue;
            }
            steps.push_back(step);
        }
    }
    if (steps.empty())
        r.Bad("the pattern has no steps");
}

void ReadTrack(const EntryReader& r, MusicTrack& track) {
    if (!r.Members({"name", "voice", "drum", "chord", "octave", "legato", "gain", "pattern"}))
        return;
    r.Text("name", track.name);
    // The drum is read before the voice because `isDrum` decides how the voice is read. A text
    // names a kit drum and brings its voices along; `true` marks the track as a drum that uses its
    // own "voice".
    if (auto drum = r.Member("drum")) {
        const nlohmann::json& v = drum->Value();
        if (v.is_boolean()) {
            track.isDrum = v.get<bool>();
        } else if (v.is_string()) {
            track.isDrum = true;
            if (r.Has("voice"))
                r.At("voice").Bad("a track plays either a kit \"drum\" or its own \"voice\"");
            // DrumVoices empties the list it fills, so it has to run before any voice of the track
            // is read.
            if (!Synth::DrumVoices(v.get<std::string>(), track.voices)) {
                drum->Bad("unknown drum \"" + v.get<std::string>() +
                          "\" (kick, snare, hat, openhat, clap, tom, shaker)");
            }
        } else {
            drum->NotA("a drum name or true");
        }
    }
    if (auto voice = r.Member("voice")) {
        // A drum with a voice of its own keeps the voice's pitch, as kit drums do.
        ReadVoices(*voice, track.voices, !track.isDrum);
        if (track.isDrum) {
            for (auto& v : track.voices)
                v.length = std::max(v.length, 0.0f);
        }
    } else if (!track.isDrum) {
        r.Bad("a track needs a \"voice\" or a \"drum\"");
    }
    r.Flag("chord", track.chord);
    r.Integer("octave", track.octave, Range::Between(0, 8));
    // A share of the time a note is held: at 0.5 a note held for two steps starts its release
    // after one, and above 1 it runs on into the next note.
    r.Number("legato", track.legato, Range::Between(0.05f, 4));
    r.Number("gain", track.gain, Range::Between(0, 4));
    if (auto pattern = r.Member("pattern"))
        ReadPattern(*pattern, track.steps);
    else
        r.Bad("a track needs a \"pattern\"");
}

void ReadMusic(const EntryReader& r, MusicRecipe& music) {
    if (!r.Members({"tempo", "stepsPerBeat", "beatsPerBar", "bars", "swing", "progression", "tracks", "gain",
                    "peak"})) {
        return;
    }
    r.Number("tempo", music.tempo, Range::Between(30, 300));
    r.Integer("stepsPerBeat", music.stepsPerBeat, Range::Between(1, 8));
    r.Integer("beatsPerBar", music.beatsPerBar, Range::Between(1, 16));
    r.Integer("bars", music.bars, Range::Between(1, 64));
    // A share of one step by which every second step comes late, so at most half a step.
    r.Number("swing", music.swing, Range::Between(0, 0.5f));
    r.Number("gain", music.gain, Range::Between(0, 4));
    r.Number("peak", music.peak, Range::Between(0, 0.95f));
    // Each chord lasts one bar and the list starts over when it is shorter than the piece.
    // RenderStep falls back to a default Chord when the list is empty.
    if (auto chords = r.List("progression", "a list of chords", 1)) {
        chords->EachText("expected a text", [&](const EntryReader& at, const std::string& text) {
            Chord chord;
            if (Synth::ParseChord(text, chord))
                music.progression.push_back(chord);
            else
                at.Bad("\"" + text + "\" is no chord (like C, Am, G7, Dm7, Cmaj7, Fsus2)");
        });
    }
    EntryReader tracks = r.At("tracks");
    if (tracks.Size() == 0) {
        (r.Has("tracks") ? tracks : r).Bad("music needs a list of \"tracks\"");
        return;
    }
    for (std::size_t i = 0; i < tracks.Size(); ++i) {
        music.tracks.emplace_back();
        // The track is filled in place at the end of the list; the reference holds because nothing
        // else is added while ReadTrack runs.
        ReadTrack(tracks.At(i), music.tracks.back());
    }
}

void ReadEffect(const EntryReader& r, EffectRecipe& effect) {
    if (!r.Members({"voices", "gain", "peak"}))
        return;
    r.Number("gain", effect.gain, Range::Between(0, 4));
    r.Number("peak", effect.peak, Range::Between(0, 0.95f));
    ReadVoices(r.At("voices"), effect.voices, false);
}

}  // namespace

void SoundRecipes::Report(std::string line) {
    // The log line comes first, as the move below leaves `line` without its text.
    Log::Write(line);
    problems_.push_back(std::move(line));
}

// Effects and music are checked together because both end up in one clip library, where a name can
// stand for one clip only.
bool SoundRecipes::NameTaken(const std::string& name) const {
    return FindEffect(name) || FindMusic(name);
}

// The pointer goes into the list itself, so it is good only until another load adds an effect and
// may move them all.
const EffectRecipe* SoundRecipes::FindEffect(const std::string& name) const {
    for (const auto& e : effects_) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

const MusicRecipe* SoundRecipes::FindMusic(const std::string& name) const {
    for (const auto& m : music_) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

bool SoundRecipes::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    // An error opening the folder leaves the loop above with nothing to visit, so it is reported
    // here rather than passing for an empty folder.
    if (ec) {
        Report(folder.string() + ": cannot read the folder: " + ec.message());
        return false;
    }
    // The order in which a folder lists its files is not fixed. Sorting makes the same definition
    // win on every run when two files use one name.
    std::sort(files.begin(), files.end());
    bool ok = true;
    // LoadFile stands to the left of `&&` so that it runs for every file; the other way round, the
    // first bad file would stop the rest from loading.
    for (const auto& file : files)
        ok = LoadFile(file) && ok;
    return ok;
}

bool SoundRecipes::LoadFile(const std::filesystem::path& file) {
    std::string why;
    std::optional<std::string> text = ReadWholeFile(file, &why);
    if (!text) {
        Report(file.string() + ": cannot be read: " + why);
        return false;
    }
    return LoadText(*text, file.string());
}

bool SoundRecipes::LoadText(std::string_view text, const std::string& fileName) {
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Report(doc.Error());
        return false;
    }
    // Problems of this text are gathered apart from `problems_`, which may hold those of earlier
    // files, so that the result speaks for this text alone.
    std::vector<std::string> found;
    EntryReader root(doc, found, EntryReader::Voice::Expected);
    if (!root.Value().is_object())
        root.NotA("an object of named sound recipes");
    // The test for an object is repeated in the loop because only an object's iterators have a
    // key; asking those of a list for one throws.
    for (auto it = root.Value().begin(); root.Value().is_object() && it != root.Value().end(); ++it) {
        EntryReader recipe = root.At(it.key());
        std::size_t before = recipe.ProblemCount();
        // This looks through everything loaded so far, other files included, so the first
        // definition stays and the later one is reported.
        if (NameTaken(it.key())) {
            recipe.Bad("sound \"" + it.key() + "\" is defined twice");
        } else if (!it.value().is_object()) {
            recipe.NotA("a recipe object");
        } else if (recipe.Has("tracks")) {
            // "tracks" is looked for before "voices", so an entry with both is read as music,
            // whose list of members does not include "voices".
            MusicRecipe music;
            music.name = it.key();
            ReadMusic(recipe, music);
            if (recipe.ProblemCount() == before)
                music_.push_back(std::move(music));
        } else if (recipe.Has("voices")) {
            EffectRecipe effect;
            effect.name = it.key();
            ReadEffect(recipe, effect);
            if (recipe.ProblemCount() == before)
                effects_.push_back(std::move(effect));
        } else {
            recipe.Bad("a recipe needs \"voices\" (an effect) or \"tracks\" (music)");
        }
    }
    for (auto& line : found)
        Report(std::move(line));
    // Moving the lines out left the entries in the list, so it still tells whether there were
    // problems.
    return found.empty();
}

int SoundRecipes::RenderInto(AudioClipLibrary& library, const Synth& synth) const {
    // The clips are rendered on worker threads, joined before this returns: rendering is most of
    // the game's start-up time, and each recipe renders on its own from const data.
    struct Job {
        const EffectRecipe* effect = nullptr;
        AudioClip clip;
    };
    // The list is complete before a thread starts: the threads write into its elements, which must
    // not move. The recipe pointers stay good because this method is const and adds no effects.
    std::vector<Job> jobs;
    for (const auto& effect : effects_) {
        if (!library.Contains(effect.name))
            jobs.push_back({&effect, {}});
    }
    int later = 0;
    for (const auto& music : music_) {
        if (library.Contains(music.name))
            continue;
        // The recipe and the synthesiser are copied: the library outlives these recipes.
        library.AddLater(music.name, [music, synth] { return synth.Render(music); });
        ++later;
    }
    // Each worker takes the next free index from this counter. No index is handed out twice, so
    // each job's clip is written by one thread and needs no lock.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].clip = synth.Render(*jobs[i].effect);
    };
    // hardware_concurrency may return 0, which counts as one. With 16 cores and 5 jobs the limits
    // give 8 and then 5 workers: four threads and the calling one, which is why the loop below
    // starts at 1. Without jobs no thread starts and `work` returns at once.
    unsigned workers = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 8u);
    workers = std::min<unsigned>(workers, unsigned(jobs.size()));
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers; ++w)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    // Added in recipe order, so the library is the same whatever thread finished first.
    for (Job& job : jobs)
        library.Add(std::move(job.clip));
    // Counts music as well, though none of it has been rendered yet.
    return int(jobs.size()) + later;
}

}  // namespace dh
