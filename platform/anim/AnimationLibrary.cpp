#include "platform/anim/AnimationLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/audio/LocatedJson.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// Reads the entries of one document, collecting problems as "file:line: message".
class EntryReader {
public:
    EntryReader(const LocatedJson& doc, std::vector<std::string>& problems)
        : doc_(doc), problems_(problems) {}

    void Bad(const Pointer& at, const std::string& message) {
        problems_.push_back(doc_.Where(at, message));
        ++bad_;
    }
    int BadCount() const { return bad_; }
    const json& At(const Pointer& at) const { return doc_.Root().at(at); }
    bool Members(const Pointer& at, std::initializer_list<std::string_view> allowed) {
        std::size_t before = problems_.size();
        bool ok = doc_.CheckMembers(at, allowed, problems_);
        bad_ += int(problems_.size() - before);
        return ok && problems_.size() == before;
    }

    bool Number(const Pointer& at, float& out) {
        const json& v = At(at);
        if (!v.is_number()) {
            Bad(at, "expected a number");
            return false;
        }
        out = v.get<float>();
        return true;
    }
    bool Vector(const Pointer& at, Vec3& out, bool allowScalar) {
        const json& v = At(at);
        if (allowScalar && v.is_number()) {
            float f = v.get<float>();
            out = {f, f, f};
            return true;
        }
        if (!v.is_array() || v.size() < 2 || v.size() > 3 ||
            !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
            Bad(at,
                allowScalar ? "expected a number or [x, y] or [x, y, z]" : "expected [x, y] or [x, y, z]");
            return false;
        }
        // A 2D scale leaves depth alone; a 2D offset does not move it.
        out = {v[0].get<float>(), v[1].get<float>(),
               v.size() == 3 ? v[2].get<float>() : (allowScalar ? 1.0f : 0.0f)};
        return true;
    }
    bool Colour(const Pointer& at, Color& out) {
        const json& v = At(at);
        if (v.is_string() && Color::FromHex(v.get<std::string>().c_str(), out))
            return true;
        if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
            std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
            out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                   v.size() == 4 ? v[3].get<float>() : 1.0f};
            return true;
        }
        Bad(at, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        return false;
    }
    bool Flag(const Pointer& at, bool& out) {
        const json& v = At(at);
        if (!v.is_boolean()) {
            Bad(at, "expected true or false");
            return false;
        }
        out = v.get<bool>();
        return true;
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
    bool Integer(const Pointer& at, int& out) {
        const json& v = At(at);
        if (!v.is_number_integer()) {
            Bad(at, "expected a whole number");
            return false;
        }
        out = v.get<int>();
        return true;
    }
    bool Has(const Pointer& at, const char* key) const { return At(at).contains(key); }

private:
    const LocatedJson& doc_;
    std::vector<std::string>& problems_;
    int bad_ = 0;
};

template <class T, class ReadValue>
bool ReadKeys(EntryReader& r, const Pointer& at, Track<T>& track, ReadValue readValue) {
    const json& keys = r.At(at);
    if (!keys.is_array() || keys.empty()) {
        r.Bad(at, "expected a list of keys");
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Pointer key = at / i;
        if (!r.Members(key, {"time", "value"})) {
            ok = false;
            continue;
        }
        if (!r.Has(key, "time") || !r.Has(key, "value")) {
            r.Bad(key, "a key needs \"time\" and \"value\"");
            ok = false;
            continue;
        }
        Keyframe<T> k;
        if (!r.Number(key / "time", k.time) || !readValue(key / "value", k.value)) {
            ok = false;
            continue;
        }
        if (k.time < 0) {
            r.Bad(key / "time", "a key's time cannot be negative");
            ok = false;
            continue;
        }
        track.keys.push_back(k);
    }
    return ok;
}

bool ReadTrack(EntryReader& r, const Pointer& at, AnimationClip& clip) {
    if (!r.Members(at, {"path", "property", "keys"}))
        return false;
    std::string path, property;
    if (r.Has(at, "path") && !r.Text(at / "path", path))
        return false;
    if (!r.Has(at, "property")) {
        r.Bad(at, "a track needs a \"property\"");
        return false;
    }
    if (!r.Text(at / "property", property))
        return false;
    if (!r.Has(at, "keys")) {
        r.Bad(at, "a track needs \"keys\"");
        return false;
    }
    Pointer keys = at / "keys";
    auto number = [&](const Pointer& p, float& out) { return r.Number(p, out); };
    if (property == "position" || property == "scale") {
        bool scale = property == "scale";
        Track<Vec3> track{path, {}};
        if (!ReadKeys(r, keys, track, [&](const Pointer& p, Vec3& out) { return r.Vector(p, out, scale); })) {
            return false;
        }
        (scale ? clip.scale : clip.position).push_back(std::move(track));
    } else if (property == "rotation" || property == "volume") {
        Track<float> track{path, {}};
        if (!ReadKeys(r, keys, track, number))
            return false;
        (property == "rotation" ? clip.rotation : clip.volume).push_back(std::move(track));
    } else if (property == "tint") {
        Track<Color> track{path, {}};
        if (!ReadKeys(r, keys, track, [&](const Pointer& p, Color& out) { return r.Colour(p, out); }))
            return false;
        clip.tint.push_back(std::move(track));
    } else if (property == "active") {
        Track<bool> track{path, {}};
        if (!ReadKeys(r, keys, track, [&](const Pointer& p, bool& out) { return r.Flag(p, out); }))
            return false;
        clip.active.push_back(std::move(track));
    } else {
        r.Bad(at / "property",
              "unknown property \"" + property + "\" (position, scale, rotation, tint, active or volume)");
        return false;
    }
    return true;
}

bool ReadClip(EntryReader& r, const Pointer& at, const std::string& name, AnimationClip& clip) {
    if (!r.Members(at, {"duration", "tracks", "events"}))
        return false;
    clip.name = name;
    bool ok = true;
    if (r.Has(at, "duration")) {
        ok = r.Number(at / "duration", clip.duration) && ok;
        if (clip.duration < 0) {
            r.Bad(at / "duration", "a duration cannot be negative");
            ok = false;
        }
    }
    if (r.Has(at, "tracks")) {
        const json& tracks = r.At(at / "tracks");
        if (!tracks.is_array()) {
            r.Bad(at / "tracks", "expected a list of tracks");
            ok = false;
        } else {
            for (std::size_t i = 0; i < tracks.size(); ++i)
                ok = ReadTrack(r, at / "tracks" / i, clip) && ok;
        }
    }
    if (r.Has(at, "events")) {
        const json& events = r.At(at / "events");
        if (!events.is_array()) {
            r.Bad(at / "events", "expected a list of events");
            ok = false;
        } else {
            for (std::size_t i = 0; i < events.size(); ++i) {
                Pointer e = at / "events" / i;
                AnimationEvent event;
                if (!r.Members(e, {"time", "name"}) || !r.Has(e, "time") || !r.Has(e, "name")) {
                    if (r.At(e).is_object())
                        r.Bad(e, "an event needs \"time\" and \"name\"");
                    ok = false;
                    continue;
                }
                if (!r.Number(e / "time", event.time) || !r.Text(e / "name", event.name)) {
                    ok = false;
                    continue;
                }
                clip.events.push_back(std::move(event));
            }
        }
    }
    clip.Normalise();
    return ok;
}

bool ReadNames(EntryReader& r, const Pointer& at, std::vector<std::string>& out) {
    const json& v = r.At(at);
    if (!v.is_array() || !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); })) {
        r.Bad(at, "expected a list of state names");
        return false;
    }
    for (const auto& e : v)
        out.push_back(e.get<std::string>());
    return true;
}

std::shared_ptr<const AnimatorController> ReadController(
    EntryReader& r, const Pointer& at, const std::string& name,
    const std::map<std::string, std::shared_ptr<const AnimationClip>>& clips) {
    int badBefore = r.BadCount();
    if (!r.Members(at, {"default", "states", "transitions"}))
        return nullptr;
    auto controller = std::make_shared<AnimatorController>();
    controller->name = name;
    if (!r.Has(at, "states") || !r.At(at / "states").is_array() || r.At(at / "states").empty()) {
        r.Bad(r.Has(at, "states") ? at / "states" : at, "a controller needs a list of \"states\"");
        return nullptr;
    }
    const json& states = r.At(at / "states");
    for (std::size_t i = 0; i < states.size(); ++i) {
        Pointer s = at / "states" / i;
        if (!r.Members(s, {"name", "clip", "loop", "exitToDefault", "speed"}))
            continue;
        std::string stateName, clipName;
        StateOptions options;
        if (!r.Has(s, "name")) {
            r.Bad(s, "a state needs a \"name\"");
            continue;
        }
        r.Text(s / "name", stateName);
        std::shared_ptr<const AnimationClip> clip;
        if (r.Has(s, "clip") && r.Text(s / "clip", clipName)) {
            auto found = clips.find(clipName);
            if (found == clips.end())
                r.Bad(s / "clip", "no clip named \"" + clipName + "\"");
            else
                clip = found->second;
        }
        if (r.Has(s, "loop"))
            r.Flag(s / "loop", options.loop);
        if (r.Has(s, "exitToDefault"))
            r.Flag(s / "exitToDefault", options.exitToDefault);
        if (r.Has(s, "speed"))
            r.Number(s / "speed", options.speed);
        controller->AddState(stateName, clip, options);
    }
    if (r.Has(at, "default")) {
        std::string stateName;
        if (r.Text(at / "default", stateName))
            controller->SetDefault(stateName);
    }
    if (r.Has(at, "transitions")) {
        const json& transitions = r.At(at / "transitions");
        if (!transitions.is_array()) {
            r.Bad(at / "transitions", "expected a list of transitions");
        } else {
            for (std::size_t i = 0; i < transitions.size(); ++i) {
                Pointer t = at / "transitions" / i;
                if (!r.Members(t, {"integer", "equals", "trigger", "to", "from"}))
                    continue;
                bool isInteger = r.Has(t, "integer"), isTrigger = r.Has(t, "trigger");
                if (isInteger == isTrigger || !r.Has(t, "to") || (isInteger && !r.Has(t, "equals"))) {
                    r.Bad(t,
                          "a transition needs \"to\" and either \"trigger\" or \"integer\" with \"equals\"");
                    continue;
                }
                std::string parameter, to;
                std::vector<std::string> from;
                int value = 0;
                bool ok = r.Text(t / (isInteger ? "integer" : "trigger"), parameter) && r.Text(t / "to", to);
                if (isInteger)
                    ok = r.Integer(t / "equals", value) && ok;
                if (r.Has(t, "from"))
                    ok = ReadNames(r, t / "from", from) && ok;
                if (!ok)
                    continue;
                if (isInteger)
                    controller->OnInteger(parameter, value, to, from);
                else
                    controller->OnTrigger(parameter, to, from);
            }
        }
    }
    for (const auto& problem : controller->Problems())
        r.Bad(at, problem);
    if (r.BadCount() != badBefore)
        return nullptr;
    return controller;
}

}  // namespace

void AnimationLibrary::Report(std::string line) {
    Log::Write(line);
    problems_.push_back(std::move(line));
}

void AnimationLibrary::AddClip(const std::string& clipName, std::shared_ptr<const AnimationClip> clip) {
    clips_[clipName] = std::move(clip);
}

bool AnimationLibrary::LoadFolder(const std::filesystem::path& folder) {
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
    // Every file's clips first, so that a controller may play a clip of any file.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Report(file.string() + ": cannot be read");
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        texts.emplace_back(file.string(), text.str());
    }
    std::size_t before = problems_.size();
    std::vector<LocatedJson> docs(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!docs[i].Parse(texts[i].second, texts[i].first)) {
            Report(docs[i].Error());
            continue;
        }
        LoadParsed(docs[i], true, false);
    }
    for (std::size_t i = 0; i < docs.size(); ++i) {
        if (docs[i].Error().empty())
            LoadParsed(docs[i], false, true);
    }
    return problems_.size() == before && !ec;
}

bool AnimationLibrary::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Report(file.string() + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), file.string());
}

bool AnimationLibrary::LoadText(std::string_view text, const std::string& fileName) {
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Report(doc.Error());
        return false;
    }
    std::size_t before = problems_.size();
    LoadParsed(doc, true, true);
    return problems_.size() == before;
}

void AnimationLibrary::LoadParsed(const LocatedJson& doc, bool clips, bool controllers) {
    std::vector<std::string> found;
    EntryReader r(doc, found);
    Pointer root;
    if (!doc.Root().is_object()) {
        if (clips)
            r.Bad(root, "expected an object with \"clips\" and \"controllers\"");
    } else if (clips) {
        r.Members(root, {"clips", "controllers"});
        if (r.Has(root, "clips")) {
            const json& all = r.At(Pointer("/clips"));
            if (!all.is_object()) {
                r.Bad(Pointer("/clips"), "expected an object of named clips");
            } else {
                for (auto it = all.begin(); it != all.end(); ++it) {
                    Pointer at = Pointer("/clips") / it.key();
                    if (clips_.count(it.key())) {
                        r.Bad(at, "clip \"" + it.key() + "\" is defined twice");
                        continue;
                    }
                    AnimationClip clip;
                    if (ReadClip(r, at, it.key(), clip)) {
                        clips_[it.key()] = std::make_shared<const AnimationClip>(std::move(clip));
                    }
                }
            }
        }
    }
    if (controllers && doc.Root().is_object() && r.Has(root, "controllers")) {
        const json& all = r.At(Pointer("/controllers"));
        if (!all.is_object()) {
            r.Bad(Pointer("/controllers"), "expected an object of named controllers");
        } else {
            for (auto it = all.begin(); it != all.end(); ++it) {
                Pointer at = Pointer("/controllers") / it.key();
                if (controllers_.count(it.key())) {
                    r.Bad(at, "controller \"" + it.key() + "\" is defined twice");
                    continue;
                }
                if (auto controller = ReadController(r, at, it.key(), clips_))
                    controllers_[it.key()] = controller;
            }
        }
    }
    for (auto& line : found)
        Report(std::move(line));
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(const std::string& clipName) const {
    auto it = clips_.find(clipName);
    if (it != clips_.end())
        return it->second;
    if (!reportedMissing_["clip:" + clipName]) {
        reportedMissing_["clip:" + clipName] = true;
        Log::Write("Animation clip not found: " + clipName);
    }
    return nullptr;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(
    const std::string& controllerName) const {
    auto it = controllers_.find(controllerName);
    if (it != controllers_.end())
        return it->second;
    if (!reportedMissing_["controller:" + controllerName]) {
        reportedMissing_["controller:" + controllerName] = true;
        Log::Write("Animator controller not found: " + controllerName);
    }
    return nullptr;
}

std::vector<std::string> AnimationLibrary::ClipNames() const {
    std::vector<std::string> out;
    for (const auto& [name, clip] : clips_)
        out.push_back(name);
    return out;
}

std::vector<std::string> AnimationLibrary::ControllerNames() const {
    std::vector<std::string> out;
    for (const auto& [name, controller] : controllers_)
        out.push_back(name);
    return out;
}

}  // namespace dh
