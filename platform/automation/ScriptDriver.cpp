#include "platform/automation/ScriptDriver.h"

#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "platform/assets/PictureLibrary.h"
#include "platform/automation/OverflowReport.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {

namespace {

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits off the first word; `rest` keeps everything after the following spaces.
std::string FirstWord(const std::string& line, std::string& rest) {
    std::size_t end = line.find_first_of(" \t");
    if (end == std::string::npos) {
        rest.clear();
        return line;
    }
    std::size_t next = line.find_first_not_of(" \t", end);
    rest = next == std::string::npos ? "" : line.substr(next);
    return line.substr(0, end);
}

bool ParseNumber(const std::string& text, double& value) {
    try {
        std::size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size() && std::isfinite(value);
    } catch (...) {
        return false;
    }
}

bool ParseInt(const std::string& text, long long& value) {
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

const Text* TextOf(const Object& o) {
    if (const Text* t = o.Get<Text>()) return t;
    return o.GetInChildren<Text>(true);
}

nlohmann::ordered_json ColorJson(Color c) { return nlohmann::ordered_json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

ScriptDriver::ScriptDriver(Runtime& runtime, Host host, std::ostream& out)
    : runtime_(runtime), host_(std::move(host)), out_(out) {}

bool ScriptDriver::Fail(const std::string& command, const std::string& reason) {
    out_ << "error " << command << " " << reason << "\n";
    out_.flush();
    ++errors_;
    return false;
}

Object* ScriptDriver::Lookup(const std::string& command, const std::string& name) {
    Scene* scene = runtime_.Scenes().ActiveScene();
    if (!scene) {
        Fail(command, "no scene is open");
        return nullptr;
    }
    if (name.empty()) {
        Fail(command, "needs an object name");
        return nullptr;
    }
    Object* o = scene->FindObject(name);
    if (!o) Fail(command, name + " not found in " + scene->Name());
    return o;
}

void ScriptDriver::Frames(long count) {
    for (long i = 0; i < count && !quit_; ++i) host_.stepFrame();
}

std::string ScriptDriver::ShowJson(const Object& o) const {
    nlohmann::ordered_json j;
    j["name"] = o.name;
    j["path"] = o.Path();
    j["active"] = o.ActiveInHierarchy();
    if (!o.tag.empty()) j["tag"] = o.tag;
    if (const Text* t = TextOf(o)) j["text"] = t->PlainText();
    if (const InputField* f = o.Get<InputField>()) j["text"] = f->text;
    const Image* image = o.Get<Image>();
    if (image) {
        j["fill"] = image->fillAmount;
        j["color"] = ColorJson(image->color);
        if (image->sprite) j["sprite"] = image->sprite->name;
    } else if (const SpriteRenderer* sr = o.Get<SpriteRenderer>()) {
        j["color"] = ColorJson(sr->color);
        if (sr->sprite) j["sprite"] = sr->sprite->name;
    }
    if (const Button* b = o.Get<Button>()) j["interactable"] = b->interactable;
    if (const Toggle* t = o.Get<Toggle>()) {
        j["interactable"] = t->interactable;
        j["on"] = t->isOn;
    }
    if (const InputField* f = o.Get<InputField>()) j["interactable"] = f->interactable;
    if (o.ChildCount() > 0) {
        auto children = nlohmann::ordered_json::array();
        for (int i = 0; i < o.ChildCount(); ++i) children.push_back(o.Child(i)->name);
        j["children"] = children;
    }
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int ScriptDriver::Run(std::istream& script) {
    // Read everything first so that repeat blocks can jump back.
    std::vector<std::string> lines;
    for (std::string line; std::getline(script, line);) lines.push_back(line);
    struct Loop {
        std::size_t start;
        long remaining;
    };
    std::vector<Loop> loops;
    for (std::size_t pc = 0; pc < lines.size() && !quit_; ++pc) {
        std::string line = Trim(lines[pc]);
        if (line.empty() || line[0] == '#') continue;
        std::string rest;
        std::string word = FirstWord(line, rest);
        if (word == "repeat") {
            long long n = 0;
            if (!ParseInt(Trim(rest), n) || n < 0) {
                Fail("repeat", "needs a count");
                continue;
            }
            if (n == 0) {
                // Skip to the matching end.
                int depth = 1;
                while (depth > 0 && ++pc < lines.size()) {
                    std::string r, w = FirstWord(Trim(lines[pc]), r);
                    if (w == "repeat") ++depth;
                    else if (w == "end") --depth;
                }
                continue;
            }
            loops.push_back({pc, long(n)});
            continue;
        }
        if (word == "end") {
            if (loops.empty()) {
                Fail("end", "without repeat");
                continue;
            }
            if (--loops.back().remaining > 0) pc = loops.back().start;
            else loops.pop_back();
            continue;
        }
        Execute(line);
    }
    if (!loops.empty()) Fail("repeat", "without end");
    return errors_;
}

bool ScriptDriver::Execute(const std::string& rawLine) {
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#') return true;
    std::string rest;
    std::string cmd = FirstWord(line, rest);
    Scene* scene = runtime_.Scenes().ActiveScene();

    if (cmd == "advance") {
        double seconds = 0;
        if (!ParseNumber(Trim(rest), seconds) || seconds < 0) return Fail(cmd, "needs seconds");
        long frames = long(std::ceil(seconds / host_.frameStep - 1e-6));
        Frames(frames);
        out_ << "advance " << runtime_.Clock().Now() << "\n";
        return true;
    }
    if (cmd == "frames") {
        long long n = 0;
        if (!ParseInt(Trim(rest), n) || n < 0) return Fail(cmd, "needs a count");
        Frames(long(n));
        out_ << "frames " << runtime_.Clock().Frame() << "\n";
        return true;
    }
    if (cmd == "click") {
        std::string name = Trim(rest);
        Object* o = Lookup(cmd, name);
        if (!o) return false;
        Button* b = o->Get<Button>();
        if (!b) return Fail(cmd, name + " has no button");
        if (!o->ActiveInHierarchy()) return Fail(cmd, name + " is inactive");
        if (!b->interactable) return Fail(cmd, name + " is not interactable");
        if (!b->Press()) return Fail(cmd, name + " refused the press");
        out_ << "click " << name << "\n";
        return true;
    }
    if (cmd == "toggle") {
        std::string name = Trim(rest);
        Object* o = Lookup(cmd, name);
        if (!o) return false;
        Toggle* t = o->Get<Toggle>();
        if (!t) return Fail(cmd, name + " has no switch");
        if (!o->ActiveInHierarchy()) return Fail(cmd, name + " is inactive");
        if (!t->interactable) return Fail(cmd, name + " is not interactable");
        t->Flip();
        out_ << "toggle " << name << " " << (t->isOn ? "on" : "off") << "\n";
        return true;
    }
    if (cmd == "type") {
        std::string text;
        std::string name = FirstWord(rest, text);
        Object* o = Lookup(cmd, name);
        if (!o) return false;
        InputField* f = o->Get<InputField>();
        if (!f) return Fail(cmd, name + " has no text input");
        if (!o->ActiveInHierarchy()) return Fail(cmd, name + " is inactive");
        if (!f->interactable) return Fail(cmd, name + " is not interactable");
        f->SetTextFromPlayer(text);
        out_ << "type " << name << " " << f->text << "\n";
        return true;
    }
    if (cmd == "scene") {
        out_ << "scene " << runtime_.Scenes().ActiveSceneName() << "\n";
        return true;
    }
    if (cmd == "show") {
        Object* o = Lookup(cmd, Trim(rest));
        if (!o) return false;
        out_ << "show " << ShowJson(*o) << "\n";
        return true;
    }
    if (cmd == "tree") {
        if (!scene) return Fail(cmd, "no scene is open");
        scene->ForEachObject([&](Object& o) { out_ << "show " << ShowJson(o) << "\n"; });
        return true;
    }
    if (cmd == "pref") {
        std::string key = Trim(rest);
        if (key.empty()) return Fail(cmd, "needs a key");
        PreferenceStore& prefs = runtime_.Prefs();
        switch (prefs.TypeOf(key)) {
            case PreferenceStore::KeyType::Int: out_ << "pref " << key << " int " << prefs.ReadInt(key) << "\n"; break;
            case PreferenceStore::KeyType::String:
                out_ << "pref " << key << " string " << prefs.ReadString(key) << "\n";
                break;
            case PreferenceStore::KeyType::Absent: out_ << "pref " << key << " absent\n"; break;
        }
        return true;
    }
    if (cmd == "prefset") {
        std::string afterKey, afterType;
        std::string key = FirstWord(rest, afterKey);
        std::string type = FirstWord(afterKey, afterType);
        if (key.empty() || afterKey.empty()) return Fail(cmd, "needs KEY int|string VALUE");
        if (type == "int") {
            long long v = 0;
            if (!ParseInt(Trim(afterType), v) || v < INT32_MIN || v > INT32_MAX) return Fail(cmd, "needs a 32-bit integer");
            runtime_.Prefs().WriteInt(key, int(v));
        } else if (type == "string") {
            runtime_.Prefs().WriteString(key, afterType);
        } else {
            return Fail(cmd, "type must be int or string");
        }
        out_ << "prefset " << key << "\n";
        return true;
    }
    if (cmd == "prefs") {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        for (const auto& e : runtime_.Prefs().All()) {
            if (e.type == PreferenceStore::KeyType::Int) j[e.key] = e.intValue;
            else j[e.key] = e.stringValue;
        }
        out_ << "prefs " << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return true;
    }
    if (cmd == "wait-scene") {
        std::string secondsText;
        std::string name = FirstWord(rest, secondsText);
        double limit = 30;
        if (name.empty()) return Fail(cmd, "needs a scene name");
        if (!Trim(secondsText).empty() && !ParseNumber(Trim(secondsText), limit)) return Fail(cmd, "bad seconds");
        long maxFrames = long(std::ceil(limit / host_.frameStep));
        for (long i = 0; i < maxFrames && runtime_.Scenes().ActiveSceneName() != name && !quit_; ++i) host_.stepFrame();
        if (runtime_.Scenes().ActiveSceneName() != name) {
            return Fail(cmd, name + " did not open within " + Trim(secondsText.empty() ? "30" : secondsText) +
                                 " s (open: " + runtime_.Scenes().ActiveSceneName() + ")");
        }
        out_ << "scene " << name << "\n";
        return true;
    }
    if (cmd == "shot") {
        std::string path = Trim(rest);
        if (path.empty()) return Fail(cmd, "needs a file");
        std::string error = "no renderer";
        if (!host_.screenshot || !host_.screenshot(path, error)) return Fail(cmd, error);
        out_ << "shot " << path << "\n";
        return true;
    }
    if (cmd == "overflows") {
        TextMetrics metrics = host_.textMetrics ? host_.textMetrics() : TextMetrics{};
        if (!scene) return Fail(cmd, "no scene is open");
        if (!metrics.Usable()) return Fail(cmd, "no fonts to measure with");
        std::vector<TextOverflow> found = OverflowReport::Find(*scene, metrics);
        for (const TextOverflow& o : found) out_ << OverflowReport::Line(o) << "\n";
        out_ << "overflows " << found.size() << "\n";
        return true;
    }
    if (cmd == "quit") {
        quit_ = true;
        out_ << "quit\n";
        return true;
    }

    // Checks for scenario tests.
    if (cmd == "expect-pref") {
        std::string afterKey, afterType;
        std::string key = FirstWord(rest, afterKey);
        std::string type = FirstWord(afterKey, afterType);
        PreferenceStore& prefs = runtime_.Prefs();
        std::string want = Trim(afterType);
        std::string got;
        if (type == "int") {
            if (prefs.TypeOf(key) != PreferenceStore::KeyType::Int) got = "(not an int)";
            else got = std::to_string(prefs.ReadInt(key));
        } else if (type == "string") {
            if (prefs.TypeOf(key) != PreferenceStore::KeyType::String) got = "(not a string)";
            else got = prefs.ReadString(key);
            want = afterType;
        } else if (type == "absent") {
            got = prefs.TypeOf(key) == PreferenceStore::KeyType::Absent ? "" : "(present)";
            want = "";
        } else {
            return Fail(cmd, "type must be int, string or absent");
        }
        if (got != want) return Fail("expect", "pref " + key + " is " + got + ", expected " + want);
        out_ << "expect-pref " << key << " ok\n";
        return true;
    }
    if (cmd == "expect-text") {
        std::string want;
        std::string name = FirstWord(rest, want);
        Object* o = Lookup(cmd, name);
        if (!o) return false;
        std::string got;
        if (const InputField* f = o->Get<InputField>()) got = f->text;
        else if (const Text* t = TextOf(*o)) got = t->PlainText();
        else return Fail(cmd, name + " has no text");
        if (got != want) return Fail("expect", "text of " + name + " is \"" + got + "\", expected \"" + want + "\"");
        out_ << "expect-text " << name << " ok\n";
        return true;
    }
    if (cmd == "expect-active" || cmd == "expect-interactable") {
        std::string wantText;
        std::string name = FirstWord(rest, wantText);
        wantText = Trim(wantText);
        if (wantText != "true" && wantText != "false") return Fail(cmd, "needs true or false");
        Object* o = Lookup(cmd, name);
        if (!o) return false;
        bool got;
        if (cmd == "expect-active") {
            got = o->ActiveInHierarchy();
        } else if (const Button* b = o->Get<Button>()) {
            got = b->interactable;
        } else if (const Toggle* t = o->Get<Toggle>()) {
            got = t->interactable;
        } else {
            return Fail(cmd, name + " has no button or switch");
        }
        if (got != (wantText == "true")) {
            return Fail("expect", name + (cmd == "expect-active" ? " active" : " interactable") + " is " +
                                      (got ? "true" : "false"));
        }
        out_ << cmd << " " << name << " ok\n";
        return true;
    }
    if (cmd == "expect-fill") {
        std::string afterName, afterOp;
        std::string name = FirstWord(rest, afterName);
        std::string op = FirstWord(afterName, afterOp);
        double want = 0;
        if (!ParseNumber(Trim(afterOp), want)) return Fail(cmd, "needs NAME OP VALUE");
        Object* o = Lookup(cmd, name);
        if (!o) return false;
        const Image* image = o->Get<Image>();
        if (!image) return Fail(cmd, name + " has no image");
        double got = image->fillAmount;
        constexpr double eps = 1e-4;
        bool ok;
        if (op == "==") ok = std::fabs(got - want) <= eps;
        else if (op == "<") ok = got < want - eps;
        else if (op == ">") ok = got > want + eps;
        else if (op == "<=") ok = got <= want + eps;
        else if (op == ">=") ok = got >= want - eps;
        else return Fail(cmd, "OP must be one of == < > <= >=");
        if (!ok) {
            std::ostringstream why;
            why << "fill of " << name << " is " << got << ", expected " << op << " " << want;
            return Fail("expect", why.str());
        }
        out_ << "expect-fill " << name << " ok\n";
        return true;
    }
    if (cmd == "expect-scene") {
        std::string want = Trim(rest);
        if (runtime_.Scenes().ActiveSceneName() != want)
            return Fail("expect", "open scene is " + runtime_.Scenes().ActiveSceneName() + ", expected " + want);
        out_ << "expect-scene " << want << " ok\n";
        return true;
    }
    return Fail(cmd, "unknown command");
}

}  // namespace dh
