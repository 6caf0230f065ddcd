#include "platform/automation/ScriptDriver.h"

#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <sstream>

#include "platform/assets/PictureLibrary.h"
#include "platform/automation/OverflowReport.h"
#include "platform/automation/TapTargetReport.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {

namespace {

// A string of nothing but blanks has no first character to cut from, so it is answered with an
// empty string before the positions are used.
std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits off the first word; `rest` keeps everything after the following spaces.
std::string FirstWord(const std::string& line, std::string& rest) {
    // Expects no leading blank, which would make the first word empty. Applied again to the rest
    // it peels off arguments: "type Name  two words" gives "type", then "Name", and leaves "two
    // words".
    std::size_t end = line.find_first_of(" \t");
    if (end == std::string::npos) {
        rest.clear();
        return line;
    }
    std::size_t next = line.find_first_not_of(" \t", end);
    rest = next == std::string::npos ? "" : line.substr(next);
    return line.substr(0, end);
}

// std::stod stops at the first character it cannot use, so the count of characters used is
// compared with the length to refuse "3s". Infinity and NaN are refused as well, and the
// exceptions for empty or out-of-range text become false. The value may have been overwritten even
// when the result is false.
bool ParseNumber(const std::string& text, double& value) {
    try {
        std::size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size() && std::isfinite(value);
    } catch (...) {
        return false;
    }
}

// Accepts whole decimal numbers that fit 64 bits; "1.5" and "12x" leave characters unused and are
// refused. Callers check their own narrower range afterwards.
bool ParseInt(const std::string& text, long long& value) {
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// The object's own text wins over one found below it, so asking for a button by name can give the
// label on a child.
const Text* TextOf(const Object& o) {
    if (const Text* t = o.Get<Text>())
        return t;
    return o.GetInChildren<Text>(true);
}

nlohmann::ordered_json ColorJson(Color c) {
    return nlohmann::ordered_json::array({c.r, c.g, c.b, c.a});
}

}  // namespace

ScriptDriver::ScriptDriver(Runtime& runtime, Host host, std::ostream& out)
    : runtime_(runtime), host_(std::move(host)), out_(out) {}

// Returns false so that a handler can report and leave in one statement. Flushing at once gets the
// message out even if the process ends abruptly afterwards. The count becomes the result of Run.
bool ScriptDriver::Fail(const std::string& command, const std::string& reason) {
    out_ << "error " << command << " " << reason << "\n";
    out_.flush();
    ++errors_;
    return false;
}

// Reports its own failure, so a caller that gets nullptr just returns; a second Fail there would
// count one mistake twice.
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
    if (!o)
        Fail(command, name + " not found in " + scene->Name());
    return o;
}

// The flag is tested before every step, so the remaining frames are dropped once quit_ is set.
void ScriptDriver::Frames(long count) {
    for (long i = 0; i < count && !quit_; ++i)
        host_.stepFrame();
}

// Builds one object's description with keys in the order they are added here. A key whose
// component is missing is left out rather than written as null, so a reader must test for its
// presence.
std::string ScriptDriver::ShowJson(const Object& o) const {
    nlohmann::ordered_json j;
    j["name"] = o.name;
    j["path"] = o.Path();
    j["active"] = o.ActiveInHierarchy();
    if (!o.tag.empty())
        j["tag"] = o.tag;
    if (const Text* t = TextOf(o))
        j["text"] = t->PlainText();
    // Replaces the text set just above: what was typed into an input counts more than a Text on it
    // or below it. ShownText follows the same order.
    if (const InputField* f = o.Get<InputField>())
        j["text"] = f->text;
    // Image and SpriteRenderer write the same keys, so the renderer is consulted only when there
    // is no Image.
    const Image* image = o.Get<Image>();
    if (image) {
        j["fill"] = image->fillAmount;
        j["color"] = ColorJson(image->color);
        if (image->sprite)
            j["sprite"] = image->sprite->name;
    } else if (const SpriteRenderer* sr = o.Get<SpriteRenderer>()) {
        j["color"] = ColorJson(sr->color);
        if (sr->sprite)
            j["sprite"] = sr->sprite->name;
    }
    // Button, Toggle and InputField share this key; on an object with more than one of them the
    // last one tested decides.
    if (const Button* b = o.Get<Button>())
        j["interactable"] = b->interactable;
    if (const Toggle* t = o.Get<Toggle>()) {
        j["interactable"] = t->interactable;
        j["on"] = t->isOn;
    }
    if (const InputField* f = o.Get<InputField>())
        j["interactable"] = f->interactable;
    // Where a widget is on the reference canvas, so a check can tell how big a tap target is.
    if (const RectTransform* rt = o.Get<RectTransform>();
        rt && (o.Get<Button>() || o.Get<Toggle>() || o.Get<InputField>())) {
        UiRect r = rt->Rect();
        j["rect"] = {std::lround(r.x), std::lround(r.y), std::lround(r.w), std::lround(r.h)};
    }
    if (o.ChildCount() > 0) {
        auto children = nlohmann::ordered_json::array();
        for (int i = 0; i < o.ChildCount(); ++i)
            children.push_back(o.Child(i)->name);
        j["children"] = children;
    }
    // An indent of -1 keeps the object on one line, which the line-based output relies on. The
    // replace handler substitutes bytes that are not valid UTF-8, where the default would throw
    // and end the script.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns the driver's running error total, which includes failures from earlier Feed or Run calls
// on the same driver.
int ScriptDriver::Run(std::istream& script) {
    for (std::string line; !quit_ && std::getline(script, line);)
        Feed(line);
    // The script ended inside a block, whose stored lines are therefore never run. Resetting the
    // reader lets the next script start outside any block. After a quit an open block is not an
    // error.
    if (reader_.depth > 0 && !quit_) {
        reader_ = BlockReader{};
        Fail("repeat", "without end");
    }
    return errors_;
}

void ScriptDriver::Feed(const std::string& line) {
    if (!quit_)
        FeedInto(reader_, line);
}

// At depth 0 a command runs at once; at any greater depth lines are merely stored. Blank lines and
// comments are dropped before that, so they never enter a block's body.
void ScriptDriver::FeedInto(BlockReader& reader, const std::string& rawLine) {
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#')
        return;
    std::string rest;
    std::string word = FirstWord(line, rest);
    if (reader.depth > 0) {
        // Inner blocks are only counted here and stored as text, to be parsed when the body is
        // replayed. For "repeat 2, click A, repeat 3, click B, end, end" the depth goes 1, 2, 1, 0
        // and the body keeps the four lines between the outer pair, so A is clicked 2 times and B
        // 6 times. The test for "end" lowers the depth itself, and an inner "end" falls through to
        // be stored.
        if (word == "repeat") {
            ++reader.depth;
        } else if (word == "end" && --reader.depth == 0) {
            // The block is complete: run it, leaving the reader free for what follows.
            long count = reader.count;
            // Count and body are taken out before the reset below, which would clear them.
            std::vector<std::string> body = std::move(reader.body);
            reader = BlockReader{};
            RunBlock(count, body);
            return;
        }
        reader.body.push_back(line);
        return;
    }
    if (word == "repeat") {
        long long n = 0;
        // Zero is allowed and skips the block. A bad count opens no block, so the lines after it
        // run as ordinary commands and the matching "end" fails too.
        if (!ParseInt(Trim(rest), n) || n < 0) {
            Fail("repeat", "needs a count");
            return;
        }
        reader.depth = 1;
        reader.count = long(n);
        return;
    }
    if (word == "end") {
        Fail("end", "without repeat");
        return;
    }
    Execute(line);
}

// Replays the stored lines through FeedInto, which calls back here for an inner block, so nesting
// is handled by recursion.
void ScriptDriver::RunBlock(long count, const std::vector<std::string>& body) {
    for (long i = 0; i < count && !quit_; ++i) {
        // Each pass gets its own reader, separate from the one that collected this body, so inner
        // blocks are gathered without touching the outer state.
        BlockReader nested;
        for (const std::string& line : body) {
            // Tested between lines too, so nothing after a quit inside the block is carried out.
            if (quit_)
                break;
            FeedInto(nested, line);
        }
    }
}

// The handlers of the script's commands. Each gets the command's word and the rest of its line,
// answers one line (or fails) and returns whether it was carried out.
struct ScriptDriver::Commands {
    using Handler = bool (*)(ScriptDriver& d, const std::string& cmd, const std::string& rest);
    struct Entry {
        const char* word;
        Handler handler;
    };
    static bool DoAdvance(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        double seconds = 0;
        if (!ParseNumber(Trim(rest), seconds) || seconds < 0)
            return d.Fail(cmd, "needs seconds");
        long frames = long(std::ceil(seconds / d.host_.frameStep - 1e-6));
        d.Frames(frames);
        d.out_ << "advance " << d.runtime_.Clock().Now() << "\n";
        return true;
    }
    static bool DoFrames(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        long long n = 0;
        if (!ParseInt(Trim(rest), n) || n < 0)
            return d.Fail(cmd, "needs a count");
        d.Frames(long(n));
        d.out_ << "frames " << d.runtime_.Clock().Frame() << "\n";
        return true;
    }
    // The widget of NAME that a player could use now: shown and interactable. Otherwise the
    // command fails saying why, and nothing is returned.
    template <class Widget>
    static Widget* Usable(ScriptDriver& d, const std::string& cmd, const std::string& name,
                          const char* what) {
        Object* o = d.Lookup(cmd, name);
        if (!o)
            return nullptr;
        Widget* widget = o->Get<Widget>();
        if (!widget)
            d.Fail(cmd, name + " has no " + what);
        else if (!o->ActiveInHierarchy())
            d.Fail(cmd, name + " is inactive");
        else if (!widget->interactable)
            d.Fail(cmd, name + " is not interactable");
        else
            return widget;
        return nullptr;
    }
    static bool DoClick(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string name = Trim(rest);
        Button* b = Usable<Button>(d, cmd, name, "button");
        if (!b)
            return false;
        if (!b->Press())
            return d.Fail(cmd, name + " refused the press");
        d.out_ << "click " << name << "\n";
        return true;
    }
    static bool DoToggle(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string name = Trim(rest);
        Toggle* t = Usable<Toggle>(d, cmd, name, "switch");
        if (!t)
            return false;
        t->Flip();
        d.out_ << "toggle " << name << " " << (t->isOn ? "on" : "off") << "\n";
        return true;
    }
    static bool DoType(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string text;
        std::string name = FirstWord(rest, text);
        InputField* f = Usable<InputField>(d, cmd, name, "text input");
        if (!f)
            return false;
        f->SetTextFromPlayer(text);
        d.out_ << "type " << name << " " << f->text << "\n";
        return true;
    }
    // A key as the keyboard gives it: with nothing focused it presses what the screen binds to
    // it (a tap could reach it, Escape closes the top window first); with a text input named,
    // the key goes to that input as if it were focused (Return submits, Escape ends the edit).
    static bool DoKey(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string inputName;
        std::string key = FirstWord(rest, inputName);
        inputName = Trim(inputName);
        dh::Scene* scene = d.runtime_.Scenes().ActiveScene();
        if (key.empty())
            return d.Fail(cmd, "needs a key name");
        if (!scene)
            return d.Fail(cmd, "no scene is open");
        // Some keys' names have a space ("Keypad 1", "Left Shift"): a rest of the line that names
        // no object of the scene is part of the key's name.
        if (!inputName.empty() && !scene->FindObject(inputName)) {
            key = Trim(rest);
            inputName.clear();
        }
        if (!inputName.empty()) {
            InputField* f = Usable<InputField>(d, cmd, inputName, "text input");
            if (!f)
                return false;
            if (key != "Return" && key != "Escape")
                return d.Fail(cmd, "a text input takes Return or Escape");
            f->Focus();
            if (key == "Return")
                f->Submit();
            else
                f->EndEdit();
            d.out_ << "key " << key << " " << inputName << "\n";
            return true;
        }
        // Through the backend's own key handling where there is one, as the keyboard's keys come.
        bool pressed = false;
        if (d.host_.input) {
            DeviceInput input;
            input.kind = DeviceInput::Kind::Key;
            input.text = key;
            std::string error;
            if (!d.host_.input(input, error, pressed))
                return d.Fail(cmd, error);
        } else {
            PointerInput keys;
            pressed = keys.PressKey(*scene, key);
        }
        d.out_ << "key " << key << " " << (pressed ? "pressed" : "nothing") << "\n";
        return true;
    }
    static bool DoScene(ScriptDriver& d, const std::string& /*cmd*/, const std::string& /*rest*/) {
        d.out_ << "scene " << d.runtime_.Scenes().ActiveSceneName() << "\n";
        return true;
    }
    static bool DoShow(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        Object* o = d.Lookup(cmd, Trim(rest));
        if (!o)
            return false;
        d.out_ << "show " << d.ShowJson(*o) << "\n";
        return true;
    }
    static bool DoTree(ScriptDriver& d, const std::string& cmd, const std::string& /*rest*/) {
        dh::Scene* scene = d.runtime_.Scenes().ActiveScene();
        if (!scene)
            return d.Fail(cmd, "no scene is open");
        scene->ForEachObject([&](Object& o) { d.out_ << "show " << d.ShowJson(o) << "\n"; });
        return true;
    }
    static bool DoPref(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string key = Trim(rest);
        if (key.empty())
            return d.Fail(cmd, "needs a key");
        PreferenceStore& prefs = d.runtime_.Prefs();
        switch (prefs.TypeOf(key)) {
            case PreferenceStore::KeyType::Int:
                d.out_ << "pref " << key << " int " << prefs.ReadInt(key) << "\n";
                break;
            case PreferenceStore::KeyType::String:
                d.out_ << "pref " << key << " string "
                       << (PreferenceStore::IsSecretKey(key) ? std::string(PreferenceStore::kHiddenValue)
                                                             : prefs.ReadString(key))
                       << "\n";
                break;
            case PreferenceStore::KeyType::Absent:
                d.out_ << "pref " << key << " absent\n";
                break;
        }
        return true;
    }
    static bool DoPrefset(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string afterKey, afterType;
        std::string key = FirstWord(rest, afterKey);
        std::string type = FirstWord(afterKey, afterType);
        if (key.empty() || afterKey.empty())
            return d.Fail(cmd, "needs KEY int|string VALUE");
        if (type == "int") {
            long long v = 0;
            if (!ParseInt(Trim(afterType), v) || v < INT32_MIN || v > INT32_MAX)
                return d.Fail(cmd, "needs a 32-bit integer");
            d.runtime_.Prefs().WriteInt(key, int(v));
        } else if (type == "string") {
            d.runtime_.Prefs().WriteString(key, afterType);
        } else {
            return d.Fail(cmd, "type must be int or string");
        }
        d.out_ << "prefset " << key << "\n";
        return true;
    }
    static bool DoPrefs(ScriptDriver& d, const std::string& /*cmd*/, const std::string& /*rest*/) {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        for (const auto& e : d.runtime_.Prefs().All()) {
            if (PreferenceStore::IsSecretKey(e.key))
                j[e.key] = std::string(PreferenceStore::kHiddenValue);
            else if (e.type == PreferenceStore::KeyType::Int)
                j[e.key] = e.intValue;
            else
                j[e.key] = e.stringValue;
        }
        d.out_ << "prefs " << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return true;
    }
    static bool DoWaitScene(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string secondsText;
        std::string name = FirstWord(rest, secondsText);
        double limit = 30;
        if (name.empty())
            return d.Fail(cmd, "needs a scene name");
        if (!Trim(secondsText).empty() && !ParseNumber(Trim(secondsText), limit))
            return d.Fail(cmd, "bad seconds");
        long maxFrames = long(std::ceil(limit / d.host_.frameStep));
        for (long i = 0; i < maxFrames && d.runtime_.Scenes().ActiveSceneName() != name && !d.quit_; ++i)
            d.host_.stepFrame();
        if (d.runtime_.Scenes().ActiveSceneName() != name) {
            return d.Fail(cmd, name + " did not open within " +
                                   Trim(secondsText.empty() ? "30" : secondsText) +
                                   " s (open: " + d.runtime_.Scenes().ActiveSceneName() + ")");
        }
        d.out_ << "scene " << name << "\n";
        return true;
    }
    static bool DoShot(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string path = Trim(rest);
        if (path.empty())
            return d.Fail(cmd, "needs a file");
        std::string error = "no renderer";
        if (!d.host_.screenshot || !d.host_.screenshot(path, error))
            return d.Fail(cmd, error);
        d.out_ << "shot " << path << "\n";
        return true;
    }
    static bool DoOverflows(ScriptDriver& d, const std::string& cmd, const std::string& /*rest*/) {
        Scene* scene = d.runtime_.Scenes().ActiveScene();
        if (!scene)
            return d.Fail(cmd, "no scene is open");
        TextMetrics metrics = d.host_.textMetrics ? d.host_.textMetrics() : TextMetrics{};
        if (!metrics.Usable())
            return d.Fail(cmd, "no fonts to measure with");
        std::vector<TextOverflow> found = OverflowReport::Find(*scene, metrics);
        for (const TextOverflow& o : found)
            d.out_ << OverflowReport::Line(o) << "\n";
        std::vector<OutOfRoom> outside = OverflowReport::FindOutOfRoom(*scene);
        for (const OutOfRoom& o : outside)
            d.out_ << OverflowReport::Line(o) << "\n";
        std::vector<TextOverlap> overlaps = OverflowReport::FindOverlaps(*scene, metrics);
        for (const TextOverlap& o : overlaps)
            d.out_ << OverflowReport::Line(o) << "\n";
        d.out_ << "overflows " << found.size() + outside.size() + overlaps.size() << "\n";
        return true;
    }
    // The open scene and the size a "small-..." command was given; nullptr once it has failed.
    static Scene* SceneAndSize(ScriptDriver& d, const std::string& cmd, const std::string& rest,
                               double& size) {
        Scene* scene = d.runtime_.Scenes().ActiveScene();
        if (!scene) {
            d.Fail(cmd, "no scene is open");
            return nullptr;
        }
        if (!ParseNumber(Trim(rest), size) || size <= 0) {
            d.Fail(cmd, "needs a size");
            return nullptr;
        }
        return scene;
    }
    static bool DoSmallTexts(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        double smallest = 0;
        Scene* scene = SceneAndSize(d, cmd, rest, smallest);
        if (!scene)
            return false;
        std::vector<SmallText> found = OverflowReport::FindSmall(*scene, float(smallest));
        for (const SmallText& s : found)
            d.out_ << "small " << s.name << " " << std::lround(s.size) << "\n";
        d.out_ << "small-texts " << found.size() << "\n";
        return true;
    }
    static bool DoSmallControls(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        double smallest = 0;
        Scene* scene = SceneAndSize(d, cmd, rest, smallest);
        if (!scene)
            return false;
        std::vector<SmallControl> found = TapTargetReport::FindSmall(*scene, float(smallest));
        for (const SmallControl& c : found)
            d.out_ << TapTargetReport::Line(c) << "\n";
        d.out_ << "small-controls " << found.size() << "\n";
        return true;
    }
    static bool DoQuit(ScriptDriver& d, const std::string& /*cmd*/, const std::string& /*rest*/) {
        d.quit_ = true;
        d.out_ << "quit\n";
        return true;
    }
    static bool DoExpectPref(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string afterKey, afterType;
        std::string key = FirstWord(rest, afterKey);
        std::string type = FirstWord(afterKey, afterType);
        PreferenceStore& prefs = d.runtime_.Prefs();
        std::string want = Trim(afterType);
        std::string got;
        if (type == "int") {
            if (prefs.TypeOf(key) != PreferenceStore::KeyType::Int)
                got = "(not an int)";
            else
                got = std::to_string(prefs.ReadInt(key));
        } else if (type == "string") {
            if (prefs.TypeOf(key) != PreferenceStore::KeyType::String)
                got = "(not a string)";
            else
                got = prefs.ReadString(key);
            want = afterType;
        } else if (type == "absent") {
            got = prefs.TypeOf(key) == PreferenceStore::KeyType::Absent ? "" : "(present)";
            want = "";
        } else {
            return d.Fail(cmd, "type must be int, string or absent");
        }
        if (got != want && PreferenceStore::IsSecretKey(key))
            return d.Fail("expect", "pref " + key + " is not what was expected");
        if (got != want)
            return d.Fail("expect", "pref " + key + " is " + got + ", expected " + want);
        d.out_ << "expect-pref " << key << " ok\n";
        return true;
    }
    // The text a player reads on the object: an input's text, else its (or a child's) plain text.
    static bool ShownText(ScriptDriver& d, const std::string& cmd, const std::string& name,
                          std::string& got) {
        Object* o = d.Lookup(cmd, name);
        if (!o)
            return false;
        if (const InputField* f = o->Get<InputField>())
            got = f->text;
        else if (const Text* t = TextOf(*o))
            got = t->PlainText();
        else
            return d.Fail(cmd, name + " has no text");
        return true;
    }

    static bool DoExpectText(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string want;
        // The comparison is exact, including case and inner spacing. Blanks at the end of the
        // script line were cut before this point, and leaving the text out expects an empty one.
        std::string name = FirstWord(rest, want);
        std::string got;
        if (!ShownText(d, cmd, name, got))
            return false;
        if (got != want)
            return d.Fail("expect", "text of " + name + " is \"" + got + "\", expected \"" + want + "\"");
        d.out_ << "expect-text " << name << " ok\n";
        return true;
    }

    // The whole text matches a regular expression (ECMAScript), so that a check can say "a full
    // bar", (\d+) / \1, without the numbers of the content.
    static bool DoExpectMatch(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string pattern;
        std::string name = FirstWord(rest, pattern);
        std::regex expression;
        // The pattern is compiled before the object is looked up, so a malformed one is reported
        // even when the object does not exist.
        try {
            expression = std::regex(pattern, std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            return d.Fail(cmd, "bad pattern " + pattern);
        }
        std::string got;
        if (!ShownText(d, cmd, name, got))
            return false;
        // The match must cover the entire text: with (\d+) / \1, "20 / 20" passes, while "18 / 20"
        // and "HP 20 / 20" fail.
        if (!std::regex_match(got, expression))
            return d.Fail("expect", "text of " + name + " is \"" + got + "\", expected to match " + pattern);
        d.out_ << "expect-match " << name << " ok\n";
        return true;
    }
    // Serves both expect-active and expect-interactable; the command word passed in decides which
    // state is read.
    static bool DoExpectActiveOrInteractable(ScriptDriver& d, const std::string& cmd,
                                             const std::string& rest) {
        std::string wantText;
        std::string name = FirstWord(rest, wantText);
        wantText = Trim(wantText);
        if (wantText != "true" && wantText != "false")
            return d.Fail(cmd, "needs true or false");
        Object* o = d.Lookup(cmd, name);
        if (!o)
            return false;
        bool got;
        // Activity can be asked of any object and takes its parents into account. The other
        // command needs a Button or a Toggle, and the Button decides if both are there.
        if (cmd == "expect-active") {
            got = o->ActiveInHierarchy();
        } else if (const Button* b = o->Get<Button>()) {
            got = b->interactable;
        } else if (const Toggle* t = o->Get<Toggle>()) {
            got = t->interactable;
        } else {
            return d.Fail(cmd, name + " has no button or switch");
        }
        // The argument is already known to be "true" or "false", so one comparison turns it into
        // the expected value.
        if (got != (wantText == "true")) {
            return d.Fail("expect", name + (cmd == "expect-active" ? " active" : " interactable") + " is " +
                                        (got ? "true" : "false"));
        }
        d.out_ << cmd << " " << name << " ok\n";
        return true;
    }
    static bool DoExpectFill(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string afterName, afterOp;
        std::string name = FirstWord(rest, afterName);
        std::string op = FirstWord(afterName, afterOp);
        double want = 0;
        if (!ParseNumber(Trim(afterOp), want))
            return d.Fail(cmd, "needs NAME OP VALUE");
        Object* o = d.Lookup(cmd, name);
        if (!o)
            return false;
        const Image* image = o->Get<Image>();
        if (!image)
            return d.Fail(cmd, name + " has no image");
        double got = image->fillAmount;
        // The tolerance widens ==, <= and >= and narrows < and >, so a value within it counts as
        // equal throughout. A fill of 0.50005 against 0.5 passes == and fails >.
        constexpr double eps = 1e-4;
        bool ok;
        if (op == "==")
            ok = std::fabs(got - want) <= eps;
        else if (op == "<")
            ok = got < want - eps;
        else if (op == ">")
            ok = got > want + eps;
        else if (op == "<=")
            ok = got <= want + eps;
        else if (op == ">=")
            ok = got >= want - eps;
        else
            return d.Fail(cmd, "OP must be one of == < > <= >=");
        if (!ok) {
            // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
            std::ostringstream why;
            why << "fill of " << name << " is " << got << ", expected " << op << " " << want;
            return d.Fail("expect", why.str());
        }
        d.out_ << "expect-fill " << name << " ok\n";
        return true;
    }
    static bool DoExpectInside(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string afterName, afterPanel;
        std::string name = FirstWord(rest, afterName);
        std::string panelName = FirstWord(afterName, afterPanel);
        // One margin for every side, or one across and one up and down.
        std::string afterX;
        std::string marginX = FirstWord(afterPanel, afterX);
        // "Title Panel 12" asks for 12 on all sides, "Title Panel 12 8" for 12 across and 8 up and
        // down. Without any margin both strings are empty and the number check refuses them.
        std::string marginY = Trim(afterX).empty() ? marginX : Trim(afterX);
        double mx = 0, my = 0;
        if (!ParseNumber(marginX, mx) || !ParseNumber(marginY, my) || mx < 0 || my < 0)
            return d.Fail(cmd, "needs NAME PANEL MARGIN [MARGIN_Y]");
        TextMetrics metrics = d.host_.textMetrics ? d.host_.textMetrics() : TextMetrics{};
        if (!metrics.Usable())
            return d.Fail(cmd, "no fonts to measure with");
        Object* o = d.Lookup(cmd, name);
        // The panel is looked up only once the text's object is found, so a missing object gives a
        // single error, and a null panel covers both cases.
        Object* panel = o ? d.Lookup(cmd, panelName) : nullptr;
        if (!panel)
            return false;
        // Looks at the object itself and not at its children, unlike expect-text, because the
        // position measured must belong to the named object.
        const Text* text = o->Get<Text>();
        if (!text)
            return d.Fail(cmd, name + " has no text");
        // Drawn and Bounds read positions as they stand, so the layout must be current before
        // either is called. A scene is certain to be open, since both lookups succeeded.
        LayoutSystem::Rebuild(*d.runtime_.Scenes().ActiveScene());
        UiRect drawn = OverflowReport::Drawn(*text, metrics);
        UiRect room = OverflowReport::Bounds(*panel);
        // A pixel of rounding is no distance anyone sees (as a fitted text may need it).
        const float x = float(mx) - 1, y = float(my) - 1;
        // For a panel from 100 to 300 across and a margin of 10, x is 9 and the text must lie
        // between 109 and 291. A margin of 0 lets it stick out by one pixel.
        bool inside = drawn.x >= room.x + x && drawn.y >= room.y + y &&
                      drawn.x + drawn.w <= room.x + room.w - x && drawn.y + drawn.h <= room.y + room.h - y;
        if (!inside) {
            // Formats a rectangle as "x,y WxH" in whole pixels, so a near miss can look the same
            // as a pass in the message.
            auto show = [](const UiRect& r) {
                std::ostringstream o;
                o << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.w) << "x"
                  << std::lround(r.h);
                return o.str();
            };
            return d.Fail("expect", "text of " + name + " is drawn at " + show(drawn) + ", less than " +
                                        marginX + (marginY == marginX ? "" : " by " + marginY) + " inside " +
                                        panelName + " at " + show(room));
        }
        d.out_ << "expect-inside " << name << " ok\n";
        return true;
    }
    static bool DoExpectScene(ScriptDriver& d, const std::string& /*cmd*/, const std::string& rest) {
        // Takes the whole rest of the line, so a scene name with spaces works here, while
        // wait-scene ends the name at the first blank.
        std::string want = Trim(rest);
        if (d.runtime_.Scenes().ActiveSceneName() != want)
            return d.Fail("expect",
                          "open scene is " + d.runtime_.Scenes().ActiveSceneName() + ", expected " + want);
        d.out_ << "expect-scene " << want << " ok\n";
        return true;
    }

    // Device input through the backend: what a finger, the mouse or the keyboard would do.
    static bool Device(ScriptDriver& d, const std::string& cmd, const DeviceInput& input) {
        std::string error = "no backend takes device input";
        bool pressed = false;
        if (!d.host_.input || !d.host_.input(input, error, pressed))
            return d.Fail(cmd, error);
        return true;
    }
    // "X Y" on the reference canvas.
    static bool ParsePoint(const std::string& text, Vec2& at) {
        std::string rest;
        std::string x = FirstWord(Trim(text), rest);
        double px = 0, py = 0;
        if (!ParseNumber(x, px) || !ParseNumber(Trim(rest), py))
            return false;
        at = {float(px), float(py)};
        return true;
    }
    static bool DoTap(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        DeviceInput input;
        if (!ParsePoint(rest, input.at))
            return d.Fail(cmd, "needs X Y");
        input.kind = DeviceInput::Kind::Down;
        if (!Device(d, cmd, input))
            return false;
        input.kind = DeviceInput::Kind::Up;
        if (!Device(d, cmd, input))
            return false;
        d.out_ << "tap " << Trim(rest) << "\n";
        return true;
    }
    // down|move|up FINGER X Y; finger 0 is the mouse.
    static bool DoFinger(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        std::string point;
        std::string finger = FirstWord(Trim(rest), point);
        long long id = 0;
        DeviceInput input;
        if (!ParseInt(finger, id) || id < 0 || !ParsePoint(point, input.at))
            return d.Fail(cmd, "needs FINGER X Y");
        input.finger = id;
        input.kind = cmd == "down"   ? DeviceInput::Kind::Down
                     : cmd == "move" ? DeviceInput::Kind::Move
                                     : DeviceInput::Kind::Up;
        if (!Device(d, cmd, input))
            return false;
        d.out_ << cmd << " " << Trim(rest) << "\n";
        return true;
    }
    // The rest of the line as typed, spaces inside it kept.
    static bool DoText(ScriptDriver& d, const std::string& cmd, const std::string& rest) {
        DeviceInput input;
        input.kind = DeviceInput::Kind::Text;
        input.text = rest;
        if (!Device(d, cmd, input))
            return false;
        d.out_ << "text " << input.text.size() << " bytes\n";
        return true;
    }

    // Every command of the script language, by its first word.
    static constexpr Entry kTable[] = {
        {"advance", &DoAdvance},
        {"frames", &DoFrames},
        {"click", &DoClick},
        {"toggle", &DoToggle},
        {"type", &DoType},
        {"tap", &DoTap},
        {"down", &DoFinger},
        {"move", &DoFinger},
        {"up", &DoFinger},
        {"key", &DoKey},
        {"text", &DoText},
        {"scene", &DoScene},
        {"show", &DoShow},
        {"tree", &DoTree},
        {"pref", &DoPref},
        {"prefset", &DoPrefset},
        {"prefs", &DoPrefs},
        {"wait-scene", &DoWaitScene},
        {"shot", &DoShot},
        {"overflows", &DoOverflows},
        {"small-texts", &DoSmallTexts},
        {"small-controls", &DoSmallControls},
        {"quit", &DoQuit},
        {"expect-pref", &DoExpectPref},
        {"expect-text", &DoExpectText},
        {"expect-match", &DoExpectMatch},
        {"expect-active", &DoExpectActiveOrInteractable},
        {"expect-interactable", &DoExpectActiveOrInteractable},
        {"expect-fill", &DoExpectFill},
        {"expect-scene", &DoExpectScene},
        {"expect-inside", &DoExpectInside},
    };
};

bool ScriptDriver::Execute(const std::string& rawLine) {
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#')
        return true;
    std::string rest;
    std::string cmd = FirstWord(line, rest);
    for (const Commands::Entry& entry : Commands::kTable) {
        if (cmd == entry.word) {
            bool done = entry.handler(*this, cmd, rest);
            // A host that reads the answers as they come (a pipe) gets each one whole at once.
            out_.flush();
            return done;
        }
    }
    return Fail(cmd, "unknown command");
}

}  // namespace dh
