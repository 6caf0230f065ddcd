/*
 * Turns JSON text into the clips and controllers that animators share, in two passes: clips go
 * into clips_ first, then controllers are built against that map. The Read functions record
 * problems through an EntryReader, and comparing its problem count before and after decides
 * whether an entry is kept. LoadParsed passes the recorded lines to Report. A controller takes its
 * clips while it is read, so clips from code or other files must be in the library by then.
 */
#include "platform/anim/AnimationLibrary.h"

#include <algorithm>
#include <optional>

#include "platform/assets/EntryReader.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

// Calls `read` with each member of the object `key` of `root`, and its name.
template <class Read>
void ForEachNamed(const EntryReader& root, std::string_view key, std::string_view what, Read read) {
    // A section that is not found is no problem here, so a file may hold only clips or only
    // controllers.
    auto all = root.Member(key);
    if (!all)
        return;
    if (!all->Value().is_object()) {
        all->NotA(what);
        return;
    }
    for (auto it = all->Value().begin(); it != all->Value().end(); ++it)
        read(all->At(it.key()), it.key());
}

// A clip's track, key or event stops at its first problem; the rest of the clip is still read.
bool KnownMembers(const EntryReader& r, std::initializer_list<std::string_view> allowed) {
    // The return value alone is not enough: a problem recorded during the check must stop the
    // entry too.
    std::size_t before = r.ProblemCount();
    return r.Members(allowed) && r.ProblemCount() == before;
}

// Position and scale keys: [x, y] or [x, y, z]; a scale may be one number for all three.
bool ReadVector(const EntryReader& key, Vec3& out, bool scale) {
    float f = 0;
    // The type is tested first so that a scale that is neither a number nor a list gets the
    // message naming both forms. A single 0.5 becomes {0.5, 0.5, 0.5}.
    if (scale && key.At("value").Value().is_number()) {
        if (!key.Number("value", f))
            return false;
        out = {f, f, f};
        return true;
    }
    std::vector<float> xyz;
    if (!key.Numbers("value", xyz, scale ? "a number or [x, y] or [x, y, z]" : "[x, y] or [x, y, z]", 2, 3))
        return false;
    // A 2D scale leaves depth alone; a 2D offset does not move it.
    out = {xyz[0], xyz[1], xyz.size() == 3 ? xyz[2] : (scale ? 1.0f : 0.0f)};
    return true;
}

// A bad key is reported and skipped, so that one load also shows the problems of later keys. The
// raised problem count then makes ReadTrack drop the whole track. Sorting by time is left to
// Normalise.
template <class T, class ReadValue>
void ReadKeys(const EntryReader& track, Track<T>& out, ReadValue readValue) {
    auto keys = track.List("keys", "a list of keys", 1);
    for (std::size_t i = 0; keys && i < keys->Size(); ++i) {
        EntryReader key = keys->At(i);
        if (!KnownMembers(key, {"time", "value"}))
            continue;
        if (!key.Has("time") || !key.Has("value")) {
            key.Bad("a key needs \"time\" and \"value\"");
            continue;
        }
        Keyframe<T> k;
        if (!key.Number("time", k.time) || !readValue(key, k.value))
            continue;
        if (k.time < 0) {
            key.At("time").Bad("a key's time cannot be negative");
            continue;
        }
        out.keys.push_back(k);
    }
}

void ReadTrack(const EntryReader& r, AnimationClip& clip) {
    if (!KnownMembers(r, {"path", "property", "keys"}))
        return;
    std::string path, property;
    if (r.Has("path") && !r.Text("path", path))
        return;
    if (!r.Has("property")) {
        r.Bad("a track needs a \"property\"");
        return;
    }
    if (!r.Text("property", property))
        return;
    if (!r.Has("keys")) {
        r.Bad("a track needs \"keys\"");
        return;
    }
    // Taken just before the keys are read: with two good keys and one bad one, the track is left
    // out rather than shortened.
    std::size_t before = r.ProblemCount();
    auto add = [&](auto& tracks, auto track) {
        if (r.ProblemCount() == before)
            tracks.push_back(std::move(track));
    };
    if (property == "position" || property == "scale") {
        bool scale = property == "scale";
        Track<Vec3> track{path, {}};
        ReadKeys(r, track, [&](const EntryReader& key, Vec3& out) { return ReadVector(key, out, scale); });
        add(scale ? clip.scale : clip.position, std::move(track));
    } else if (property == "rotation" || property == "volume") {
        Track<float> track{path, {}};
        ReadKeys(r, track, [](const EntryReader& key, float& out) { return key.Number("value", out); });
        add(property == "rotation" ? clip.rotation : clip.volume, std::move(track));
    } else if (property == "tint") {
        Track<Color> track{path, {}};
        ReadKeys(r, track, [](const EntryReader& key, Color& out) {
            return key.Colour("value", out, EntryReader::ColourForm::HexOrList);
        });
        add(clip.tint, std::move(track));
    } else if (property == "active") {
        Track<bool> track{path, {}};
        ReadKeys(r, track, [](const EntryReader& key, bool& out) { return key.Flag("value", out); });
        add(clip.active, std::move(track));
    } else {
        r.At("property")
            .Bad("unknown property \"" + property + "\" (position, scale, rotation, tint, active or volume)");
    }
}

// Fills `clip` as far as it can be read; the caller drops it if the problem count rose. Going on
// after a bad track or event lets one load report them all.
void ReadClip(const EntryReader& r, const std::string& name, AnimationClip& clip) {
    if (!KnownMembers(r, {"duration", "tracks", "events"}))
        return;
    clip.name = name;
    if (r.Number("duration", clip.duration) && clip.duration < 0)
        r.At("duration").Bad("a duration cannot be negative");
    auto tracks = r.List("tracks", "a list of tracks");
    for (std::size_t i = 0; tracks && i < tracks->Size(); ++i)
        ReadTrack(tracks->At(i), clip);
    auto events = r.List("events", "a list of events");
    for (std::size_t i = 0; events && i < events->Size(); ++i) {
        EntryReader e = events->At(i);
        AnimationEvent event;
        if (!KnownMembers(e, {"time", "name"}) || !e.Has("time") || !e.Has("name")) {
            if (e.Value().is_object())
                e.Bad("an event needs \"time\" and \"name\"");
            continue;
        }
        // Only the name is stored and the Action stays unset, so the animator looks for a handler
        // under that name.
        if (e.Number("time", event.time) && e.Text("name", event.name))
            clip.events.push_back(std::move(event));
    }
    // Must follow the reading of tracks and events, since Track::Sample relies on sorted keys. A
    // duration of 0.4 with a last key at 0.6 becomes 0.6.
    clip.Normalise();
}

// Returns the finished controller, or null if the problem count rose anywhere on the way. A bad
// state or transition is skipped so that the rest can still be checked, but it costs the whole
// controller.
std::shared_ptr<const AnimatorController> ReadController(
    const EntryReader& r, const std::string& name,
    const std::map<std::string, std::shared_ptr<const AnimationClip>>& clips) {
    std::size_t before = r.ProblemCount();
    if (!KnownMembers(r, {"default", "states", "transitions"}))
        return nullptr;
    auto controller = std::make_shared<AnimatorController>();
    controller->name = name;
    EntryReader states = r.At("states");
    // The problem is placed on "states" if that member exists, otherwise on the controller itself.
    if (states.Size() == 0) {
        (r.Has("states") ? states : r).Bad("a controller needs a list of \"states\"");
        return nullptr;
    }
    for (std::size_t i = 0; i < states.Size(); ++i) {
        EntryReader s = states.At(i);
        if (!KnownMembers(s, {"name", "clip", "loop", "exitToDefault", "speed"}))
            continue;
        std::string stateName, clipName;
        StateOptions options;
        if (!s.Has("name")) {
            s.Bad("a state needs a \"name\"");
            continue;
        }
        s.Text("name", stateName);
        std::shared_ptr<const AnimationClip> clip;
        // A state without a clip holds the rest pose. A clip name that is not found is reported,
        // yet the state is still added, so that transitions naming it do not raise a second
        // problem.
        if (s.Text("clip", clipName)) {
            auto found = clips.find(clipName);
            if (found == clips.end())
                s.At("clip").Bad("no clip named \"" + clipName + "\"");
            else
                clip = found->second;
        }
        s.Flag("loop", options.loop);
        s.Flag("exitToDefault", options.exitToDefault);
        s.Number("speed", options.speed);
        controller->AddState(stateName, clip, options);
    }
    std::string defaultState;
    // Without a "default" the first state added stays the default.
    if (r.Text("default", defaultState))
        controller->SetDefault(defaultState);
    auto transitions = r.List("transitions", "a list of transitions");
    for (std::size_t i = 0; transitions && i < transitions->Size(); ++i) {
        EntryReader t = transitions->At(i);
        if (!KnownMembers(t, {"integer", "equals", "trigger", "to", "from"}))
            continue;
        bool isInteger = t.Has("integer"), isTrigger = t.Has("trigger");
        // Equal flags mean that both kinds of condition were given, or neither. An "integer"
        // without "equals" fails too, as there is no value to compare with.
        if (isInteger == isTrigger || !t.Has("to") || (isInteger && !t.Has("equals"))) {
            t.Bad("a transition needs \"to\" and either \"trigger\" or \"integer\" with \"equals\"");
            continue;
        }
        std::string parameter, to;
        std::vector<std::string> from;
        int value = 0;
        bool ok = t.Text(isInteger ? "integer" : "trigger", parameter) && t.Text("to", to);
        // The read stands before `&& ok` so that it runs even after an earlier member failed, and
        // its problem shows up in the same load. The same goes for "from".
        if (isInteger)
            ok = t.Integer("equals", value) && ok;
        if (t.Has("from"))
            ok = t.Texts("from", from, "a list of state names") && ok;
        if (!ok)
            continue;
        // File order matters: transitions are checked in the order they are added, so of two whose
        // conditions hold, the earlier one wins. An empty `from` means any state.
        if (isInteger)
            controller->OnInteger(parameter, value, to, from);
        else
            controller->OnTrigger(parameter, to, from);
    }
    // Checked last because it needs the default, all states and all transitions. Its findings
    // raise the same count, so an unknown target rejects the controller just as a bad member does.
    for (const auto& problem : controller->Problems())
        r.Bad(problem);
    if (r.ProblemCount() != before)
        return nullptr;
    return controller;
}

}  // namespace

// Logs first because the line is moved away afterwards. Lines pile up over all loads, so callers
// compare sizes instead of testing for empty.
void AnimationLibrary::Report(std::string line) {
    Log::Write(line);
    problems_.push_back(std::move(line));
}

// Replaces a clip of the same name without a report, while a file's clip is refused as a
// duplicate. Controllers already loaded keep the clip they took.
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
    // Directory order is unspecified, so sorting fixes which duplicate wins: if a.json and b.json
    // both define "idle", the one in a.json stays and the other is reported.
    std::sort(files.begin(), files.end());
    // Every file's clips first, so that a controller may play a clip of any file.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& file : files) {
        std::string why;
        std::optional<std::string> text = ReadWholeFile(file, &why);
        if (!text) {
            Report(file.string() + ": cannot be read: " + why);
            continue;
        }
        texts.emplace_back(file.string(), std::move(*text));
    }
    std::size_t before = problems_.size();
    // One slot per text: a document that does not parse keeps its error, by which the second loop
    // skips it.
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

// Controllers in this file find only its own clips and those already in the library, so files with
// shared clips must be loaded first.
bool AnimationLibrary::LoadFile(const std::filesystem::path& file) {
    std::string why;
    std::optional<std::string> text = ReadWholeFile(file, &why);
    if (!text) {
        Report(file.string() + ": cannot be read: " + why);
        return false;
    }
    return LoadText(*text, file.string());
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

// The flags let LoadFolder run the passes apart, while LoadText runs both in one call. Top-level
// checks belong to the clips pass, so a folder load, which comes here twice per document, reports
// them once.
void AnimationLibrary::LoadParsed(const LocatedJson& doc, bool clips, bool controllers) {
    std::vector<std::string> found;
    EntryReader root(doc, found, EntryReader::Voice::Expected);
    if (!root.Value().is_object()) {
        if (clips)
            root.Bad("expected an object with \"clips\" and \"controllers\"");
    } else if (clips) {
        root.Members({"clips", "controllers"});
        ForEachNamed(root, "clips", "an object of named clips",
                     [&](const EntryReader& at, const std::string& name) {
                         // The first definition stays, even one from AddClip or an earlier load;
                         // loading a file again therefore reports its clips instead of refreshing
                         // them.
                         if (clips_.count(name)) {
                             at.Bad("clip \"" + name + "\" is defined twice");
                             return;
                         }
                         // Counted per clip, so a bad one does not take its neighbours with it. A
                         // controller that plays the missing clip is then rejected as well.
                         std::size_t before = at.ProblemCount();
                         AnimationClip clip;
                         ReadClip(at, name, clip);
                         if (at.ProblemCount() == before)
                             clips_[name] = std::make_shared<const AnimationClip>(std::move(clip));
                     });
    }
    if (controllers && root.Value().is_object()) {
        ForEachNamed(root, "controllers", "an object of named controllers",
                     [&](const EntryReader& at, const std::string& name) {
                         if (controllers_.count(name))
                             at.Bad("controller \"" + name + "\" is defined twice");
                         else if (auto controller = ReadController(at, name, clips_))
                             controllers_[name] = controller;
                     });
    }
    for (auto& line : found)
        Report(std::move(line));
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(const std::string& clipName) const {
    auto it = clips_.find(clipName);
    if (it != clips_.end())
        return it->second;
    // The prefix keeps a clip and a controller of the same name apart, so each miss gets its own
    // log line. Misses are not added to problems_.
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

// Names come in ascending order, as std::map iterates by key.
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
