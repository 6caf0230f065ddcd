#include "platform/audio/SoundRecipes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/audio/LocatedJson.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

class RecipeReader {
public:
    RecipeReader(const LocatedJson& doc, std::vector<std::string>& problems)
        : doc_(doc), problems_(problems) {}

    void Bad(const Pointer& at, const std::string& message) {
        problems_.push_back(doc_.Where(at, message));
        ++bad_;
    }
    int BadCount() const { return bad_; }
    const json& At(const Pointer& at) const { return doc_.Root().at(at); }
    bool Has(const Pointer& at, const char* key) const { return At(at).is_object() && At(at).contains(key); }
    bool Members(const Pointer& at, std::initializer_list<std::string_view> allowed) {
        std::size_t before = problems_.size();
        bool isObject = doc_.CheckMembers(at, allowed, problems_);
        bad_ += int(problems_.size() - before);
        return isObject;
    }

    // Reads the member `key` of the object at `at` into `out` when present, checking its range.
    void Number(const Pointer& at, const char* key, float& out, float low, float high) {
        if (!Has(at, key))
            return;
        const json& v = At(at / key);
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            Bad(at / key, "expected a number");
            return;
        }
        float f = v.get<float>();
        if (f < low || f > high) {
            std::ostringstream range;
            range << key << " must lie between " << low << " and " << high;
            Bad(at / key, range.str());
            return;
        }
        out = f;
    }
    void Integer(const Pointer& at, const char* key, int& out, int low, int high) {
        if (!Has(at, key))
            return;
        const json& v = At(at / key);
        if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high) {
            Bad(at / key, std::string("expected a whole number from ") + std::to_string(low) + " to " +
                              std::to_string(high));
            return;
        }
        out = v.get<int>();
    }
    void Flag(const Pointer& at, const char* key, bool& out) {
        if (!Has(at, key))
            return;
        const json& v = At(at / key);
        if (!v.is_boolean()) {
            Bad(at / key, "expected true or false");
            return;
        }
        out = v.get<bool>();
    }
    bool Text(const Pointer& at, std::string& out) {
        const json& v = At(at);
        if (!v.is_string()) {
            Bad(at, "expected a text");
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

private:
    const LocatedJson& doc_;
    std::vector<std::string>& problems_;
    int bad_ = 0;
};

void ReadPitch(RecipeReader& r, const Pointer& at, const char* freqKey, const char* noteKey, float& out) {
    if (r.Has(at, freqKey) && r.Has(at, noteKey)) {
        r.Bad(at / noteKey, std::string("give either \"") + freqKey + "\" or \"" + noteKey + "\"");
        return;
    }
    r.Number(at, freqKey, out, 1, 20000);
    if (r.Has(at, noteKey)) {
        std::string text;
        int midi = 0;
        if (!r.Text(at / noteKey, text))
            return;
        if (!Synth::ParseNote(text, midi)) {
            r.Bad(at / noteKey, "\"" + text + "\" is no note (like \"C4\", \"F#3\" or \"Bb2\")");
            return;
        }
        out = Synth::MidiToHz(float(midi));
    }
}

// `instrument`: the voice of a music track, whose pitch comes from the notes.
void ReadVoice(RecipeReader& r, const Pointer& at, Voice& v, bool instrument) {
    if (!r.Members(at, {"wave", "freq", "note", "freqEnd", "noteEnd", "slide", "start", "length", "gain",
                        "duty", "drive", "seed", "envelope", "filter", "vibrato", "unison", "repeat",
                        "transpose", "bend"})) {
        return;
    }
    if (r.Has(at, "wave")) {
        static const std::pair<const char*, Waveform> kWaves[] = {{"sine", Waveform::Sine},
                                                                  {"square", Waveform::Square},
                                                                  {"saw", Waveform::Saw},
                                                                  {"triangle", Waveform::Triangle},
                                                                  {"noise", Waveform::Noise}};
        std::string wave;
        if (r.Text(at / "wave", wave)) {
            auto it =
                std::find_if(std::begin(kWaves), std::end(kWaves), [&](auto& w) { return wave == w.first; });
            if (it == std::end(kWaves))
                r.Bad(at / "wave", "unknown wave \"" + wave + "\" (sine, square, saw, triangle, noise)");
            else
                v.wave = it->second;
        }
    }
    if (instrument) {
        for (const char* key : {"freq", "note", "start", "length", "repeat"}) {
            if (r.Has(at, key)) {
                r.Bad(at / key,
                      std::string("a track's notes decide \"") + key + "\"" +
                          (std::string(key) == "freq" || std::string(key) == "note" ? "; use \"transpose\""
                                                                                    : ""));
            }
        }
        float transpose = 0, bend = 0;
        r.Number(at, "transpose", transpose, -48, 48);
        r.Number(at, "bend", bend, -48, 48);
        for (const char* key : {"freqEnd", "noteEnd"}) {
            if (r.Has(at, key))
                r.Bad(at / key, "a track's voice slides with \"bend\" in semitones");
        }
        v.frequency = 440.0f * std::exp2(transpose / 12.0f);
        if (bend != 0)
            v.frequencyEnd = v.frequency * std::exp2(bend / 12.0f);
    } else {
        for (const char* key : {"transpose", "bend"}) {
            if (r.Has(at, key))
                r.Bad(at / key, std::string("\"") + key + "\" belongs to a track's voice");
        }
        ReadPitch(r, at, "freq", "note", v.frequency);
        ReadPitch(r, at, "freqEnd", "noteEnd", v.frequencyEnd);
        r.Number(at, "start", v.start, 0, 10);
        r.Number(at, "length", v.length, 0, 10);
    }
    r.Number(at, "slide", v.slideTime, 0, 10);
    r.Number(at, "gain", v.gain, 0, 4);
    r.Number(at, "duty", v.duty, 0.01f, 0.99f);
    r.Number(at, "drive", v.drive, 0, 20);
    if (r.Has(at, "seed")) {
        int seed = 1;
        r.Integer(at, "seed", seed, 0, 1 << 30);
        v.seed = std::uint32_t(seed);
    }
    if (r.Has(at, "envelope")) {
        Pointer e = at / "envelope";
        if (r.Members(e, {"attack", "decay", "sustain", "release"})) {
            r.Number(e, "attack", v.envelope.attack, 0, 10);
            r.Number(e, "decay", v.envelope.decay, 0, 10);
            r.Number(e, "sustain", v.envelope.sustain, 0, 1);
            r.Number(e, "release", v.envelope.release, 0, 10);
        }
    }
    if (r.Has(at, "filter")) {
        Pointer f = at / "filter";
        if (r.Members(f, {"type", "cutoff", "cutoffEnd"})) {
            std::string type;
            if (!r.Has(f, "type"))
                r.Bad(f, "a filter needs a \"type\" (lowpass or highpass)");
            else if (r.Text(f / "type", type)) {
                if (type == "lowpass")
                    v.filter.type = FilterSpec::Type::LowPass;
                else if (type == "highpass")
                    v.filter.type = FilterSpec::Type::HighPass;
                else
                    r.Bad(f / "type", "unknown filter \"" + type + "\" (lowpass or highpass)");
            }
            r.Number(f, "cutoff", v.filter.cutoff, 10, 20000);
            r.Number(f, "cutoffEnd", v.filter.cutoffEnd, 10, 20000);
        }
    }
    if (r.Has(at, "vibrato")) {
        Pointer p = at / "vibrato";
        if (r.Members(p, {"rate", "cents"})) {
            r.Number(p, "rate", v.vibratoRate, 0, 40);
            r.Number(p, "cents", v.vibratoCents, 0, 1200);
        }
    }
    if (r.Has(at, "unison")) {
        Pointer p = at / "unison";
        if (r.Members(p, {"voices", "detune"})) {
            r.Integer(p, "voices", v.unison, 1, 8);
            r.Number(p, "detune", v.detuneCents, 0, 100);
        }
    }
    if (!instrument && r.Has(at, "repeat")) {
        Pointer p = at / "repeat";
        if (r.Members(p, {"count", "every", "semitones", "gain"})) {
            r.Integer(p, "count", v.repeat, 1, 64);
            r.Number(p, "every", v.repeatEvery, 0, 5);
            r.Number(p, "gain", v.repeatGain, 0, 2);
            if (r.Has(p, "semitones")) {
                const json& list = r.At(p / "semitones");
                if (!list.is_array() ||
                    !std::all_of(list.begin(), list.end(), [](const json& e) { return e.is_number(); })) {
                    r.Bad(p / "semitones", "expected a list of numbers");
                } else {
                    for (const auto& e : list)
                        v.repeatSemitones.push_back(e.get<float>());
                }
            }
        }
    }
}

// One or several layered voices.
void ReadVoices(RecipeReader& r, const Pointer& at, std::vector<Voice>& out, bool instrument) {
    const json& v = r.At(at);
    if (v.is_object()) {
        out.emplace_back();
        ReadVoice(r, at, out.back(), instrument);
        return;
    }
    if (!v.is_array() || v.empty()) {
        r.Bad(at, "expected a voice or a list of voices");
        return;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        out.emplace_back();
        out.back().seed = std::uint32_t(i + 1);
        ReadVoice(r, at / i, out.back(), instrument);
    }
}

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

void ReadPattern(RecipeReader& r, const Pointer& at, std::vector<MusicStep>& steps) {
    const json& v = r.At(at);
    std::vector<Pointer> parts;
    if (v.is_string()) {
        parts.push_back(at);
    } else if (v.is_array() && !v.empty() &&
               std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); })) {
        for (std::size_t i = 0; i < v.size(); ++i)
            parts.push_back(at / i);
    } else {
        r.Bad(at, "expected a pattern text or a list of them");
        return;
    }
    for (const Pointer& part : parts) {
        std::istringstream tokens(r.At(part).get<std::string>());
        std::string token;
        while (tokens >> token) {
            MusicStep step;
            if (token == "|")
                continue;  // bar lines, for the reader's eye
            if (!ParseStep(token, step)) {
                r.Bad(part,
                      "step " + std::to_string(steps.size() + 1) + ": \"" + token +
                          "\" is no step (., -, x, X, a note like C4, or a chord tone 1-9 with ' or ,)");
                continue;
            }
            steps.push_back(step);
        }
    }
    if (steps.empty())
        r.Bad(at, "the pattern has no steps");
}

void ReadTrack(RecipeReader& r, const Pointer& at, MusicTrack& track) {
    if (!r.Members(at, {"name", "voice", "drum", "chord", "octave", "legato", "gain", "pattern"}))
        return;
    if (r.Has(at, "name"))
        r.Text(at / "name", track.name);
    if (r.Has(at, "drum")) {
        const json& drum = r.At(at / "drum");
        if (drum.is_boolean()) {
            track.isDrum = drum.get<bool>();
        } else if (drum.is_string()) {
            track.isDrum = true;
            if (r.Has(at, "voice"))
                r.Bad(at / "voice", "a track plays either a kit \"drum\" or its own \"voice\"");
            if (!Synth::DrumVoices(drum.get<std::string>(), track.voices)) {
                r.Bad(at / "drum", "unknown drum \"" + drum.get<std::string>() +
                                       "\" (kick, snare, hat, openhat, clap, tom, shaker)");
            }
        } else {
            r.Bad(at / "drum", "expected a drum name or true");
        }
    }
    if (r.Has(at, "voice")) {
        // A drum with a voice of its own keeps the voice's pitch, as kit drums do.
        ReadVoices(r, at / "voice", track.voices, !track.isDrum);
        if (track.isDrum) {
            for (auto& v : track.voices)
                v.length = std::max(v.length, 0.0f);
        }
    } else if (!track.isDrum) {
        r.Bad(at, "a track needs a \"voice\" or a \"drum\"");
    }
    r.Flag(at, "chord", track.chord);
    r.Integer(at, "octave", track.octave, 0, 8);
    r.Number(at, "legato", track.legato, 0.05f, 4);
    r.Number(at, "gain", track.gain, 0, 4);
    if (!r.Has(at, "pattern"))
        r.Bad(at, "a track needs a \"pattern\"");
    else
        ReadPattern(r, at / "pattern", track.steps);
}

void ReadMusic(RecipeReader& r, const Pointer& at, MusicRecipe& music) {
    if (!r.Members(at, {"tempo", "stepsPerBeat", "beatsPerBar", "bars", "swing", "progression", "tracks",
                        "gain", "peak"})) {
        return;
    }
    r.Number(at, "tempo", music.tempo, 30, 300);
    r.Integer(at, "stepsPerBeat", music.stepsPerBeat, 1, 8);
    r.Integer(at, "beatsPerBar", music.beatsPerBar, 1, 16);
    r.Integer(at, "bars", music.bars, 1, 64);
    r.Number(at, "swing", music.swing, 0, 0.5f);
    r.Number(at, "gain", music.gain, 0, 4);
    r.Number(at, "peak", music.peak, 0, 0.95f);
    if (r.Has(at, "progression")) {
        const json& chords = r.At(at / "progression");
        if (!chords.is_array() || chords.empty()) {
            r.Bad(at / "progression", "expected a list of chords");
        } else {
            for (std::size_t i = 0; i < chords.size(); ++i) {
                std::string text;
                Chord chord;
                if (!r.Text(at / "progression" / i, text))
                    continue;
                if (!Synth::ParseChord(text, chord)) {
                    r.Bad(at / "progression" / i,
                          "\"" + text + "\" is no chord (like C, Am, G7, Dm7, Cmaj7, Fsus2)");
                    continue;
                }
                music.progression.push_back(chord);
            }
        }
    }
    if (!r.Has(at, "tracks") || !r.At(at / "tracks").is_array() || r.At(at / "tracks").empty()) {
        r.Bad(r.Has(at, "tracks") ? at / "tracks" : at, "music needs a list of \"tracks\"");
        return;
    }
    const json& tracks = r.At(at / "tracks");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        music.tracks.emplace_back();
        ReadTrack(r, at / "tracks" / i, music.tracks.back());
    }
}

void ReadEffect(RecipeReader& r, const Pointer& at, EffectRecipe& effect) {
    if (!r.Members(at, {"voices", "gain", "peak"}))
        return;
    r.Number(at, "gain", effect.gain, 0, 4);
    r.Number(at, "peak", effect.peak, 0, 0.95f);
    ReadVoices(r, at / "voices", effect.voices, false);
}

}  // namespace

void SoundRecipes::Report(std::string line) {
    Log::Write(line);
    problems_.push_back(std::move(line));
}

bool SoundRecipes::NameTaken(const std::string& name) const {
    return FindEffect(name) || FindMusic(name);
}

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
    if (ec) {
        Report(folder.string() + ": cannot read the folder: " + ec.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const auto& file : files)
        ok = LoadFile(file) && ok;
    return ok;
}

bool SoundRecipes::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Report(file.string() + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), file.string());
}

bool SoundRecipes::LoadText(std::string_view text, const std::string& fileName) {
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Report(doc.Error());
        return false;
    }
    std::vector<std::string> found;
    RecipeReader r(doc, found);
    if (!doc.Root().is_object()) {
        r.Bad(Pointer(), "expected an object of named sound recipes");
    } else {
        for (auto it = doc.Root().begin(); it != doc.Root().end(); ++it) {
            Pointer at = Pointer() / it.key();
            int before = r.BadCount();
            if (NameTaken(it.key())) {
                r.Bad(at, "sound \"" + it.key() + "\" is defined twice");
                continue;
            }
            if (!it.value().is_object()) {
                r.Bad(at, "expected a recipe object");
                continue;
            }
            bool isMusic = it.value().contains("tracks");
            if (isMusic) {
                MusicRecipe music;
                music.name = it.key();
                ReadMusic(r, at, music);
                if (r.BadCount() == before)
                    music_.push_back(std::move(music));
            } else if (it.value().contains("voices")) {
                EffectRecipe effect;
                effect.name = it.key();
                ReadEffect(r, at, effect);
                if (r.BadCount() == before)
                    effects_.push_back(std::move(effect));
            } else {
                r.Bad(at, "a recipe needs \"voices\" (an effect) or \"tracks\" (music)");
            }
        }
    }
    for (auto& line : found)
        Report(std::move(line));
    return found.empty();
}

int SoundRecipes::RenderInto(AudioClipLibrary& library, const Synth& synth) const {
    // The clips are rendered on worker threads, joined before this returns: rendering is most of
    // the game's start-up time, and each recipe renders on its own from const data.
    struct Job {
        const EffectRecipe* effect = nullptr;
        const MusicRecipe* music = nullptr;
        AudioClip clip;
    };
    std::vector<Job> jobs;
    for (const auto& effect : effects_) {
        if (!library.Contains(effect.name))
            jobs.push_back({&effect, nullptr, {}});
    }
    for (const auto& music : music_) {
        if (!library.Contains(music.name))
            jobs.push_back({nullptr, &music, {}});
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].clip = jobs[i].effect ? synth.Render(*jobs[i].effect) : synth.Render(*jobs[i].music);
    };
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
    return int(jobs.size());
}

}  // namespace dh
