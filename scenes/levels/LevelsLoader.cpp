#include "scenes/levels/LevelsLoader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/assets/PictureLibrary.h"
#include "platform/audio/LocatedJson.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

constexpr std::string_view kPlayerEnding = "_player";

// Reads the fields of one level, adding a problem line for each that is missing or wrong.
class LevelReader {
public:
    LevelReader(const LocatedJson& doc, Pointer at, std::vector<std::string>& problems)
        : doc_(doc), at_(std::move(at)), problems_(problems), value_(doc.Root()[at_]) {}

    const Pointer& At() const { return at_; }
    void Fail(const Pointer& where, const std::string& message) {
        problems_.push_back(doc_.Where(where, message));
    }

    const json* Field(const char* key, bool required) {
        auto it = value_.find(key);
        if (it == value_.end()) {
            if (required)
                Fail(at_, std::string("missing field \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    std::string Text(const char* key) {
        const json* v = Field(key, true);
        if (!v)
            return {};
        if (!v->is_string() || v->get<std::string>().empty()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be a text that is not empty");
            return {};
        }
        return v->get<std::string>();
    }

    // The texts of a list; a non-text entry is reported and left out.
    std::vector<std::pair<std::string, Pointer>> Texts(const char* key, bool required) {
        std::vector<std::pair<std::string, Pointer>> out;
        const json* v = Field(key, required);
        if (!v)
            return out;
        if (!v->is_array()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be a list of texts");
            return out;
        }
        for (std::size_t i = 0; i < v->size(); ++i) {
            if ((*v)[i].is_string())
                out.push_back({(*v)[i].get<std::string>(), at_ / key / i});
            else
                Fail(at_ / key / i, std::string("an entry of \"") + key + "\" must be a text");
        }
        return out;
    }

    int Int(const char* key, int min, int max) {
        const json* v = Field(key, true);
        if (!v)
            return min;
        if (!v->is_number_integer() || v->get<long long>() < min || v->get<long long>() > max) {
            Fail(at_ / key, std::string("\"") + key + "\" must be a whole number from " +
                                std::to_string(min) + " to " + std::to_string(max));
            return min;
        }
        return v->get<int>();
    }

    bool Bool(const char* key) {
        const json* v = Field(key, false);
        if (!v)
            return false;
        if (!v->is_boolean()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be true or false");
            return false;
        }
        return v->get<bool>();
    }

    Vec2 Point(const char* key, Vec2 within) {
        const json* v = Field(key, true);
        if (!v)
            return {within.x / 2, within.y / 2};
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be [x, y]");
            return {within.x / 2, within.y / 2};
        }
        Vec2 p{(*v)[0].get<float>(), (*v)[1].get<float>()};
        if (p.x < 0 || p.y < 0 || p.x > within.x || p.y > within.y) {
            Fail(at_ / key, std::string("\"") + key + "\" lies outside the map picture");
            p = {std::clamp(p.x, 0.0f, within.x), std::clamp(p.y, 0.0f, within.y)};
        }
        return p;
    }

private:
    const LocatedJson& doc_;
    Pointer at_;
    std::vector<std::string>& problems_;
    const json& value_;
};

}  // namespace

void LevelsLoader::Warn(std::string line) {
    Log::Write(line);
    warnings_.push_back(std::move(line));
}

const CharacterDefinition* LevelsLoader::FindCharacter(const std::string& playerKey) const {
    for (const CharacterDefinition& character : characters_) {
        if (character.PlayerKeyCode() == playerKey)
            return &character;
    }
    return nullptr;
}

bool LevelsLoader::HasPicture(const std::string& name) const {
    return !pictures_ || pictures_->Has(name);
}

int LevelsLoader::IndexOf(const std::string& id) const {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i].id == id)
            return int(i);
    }
    return -1;
}

void LevelsLoader::LoadFolder(const std::filesystem::path& contentDir) {
    std::filesystem::path path = contentDir / fileName_;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Warn(fileName_ + ":0: cannot read " + path.string());
        return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    LoadText(all.str(), fileName_);
}

void LevelsLoader::LoadText(std::string_view text, const std::string& fileName) {
    fileName_ = fileName;
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Warn(doc.Error());
        return;
    }
    std::vector<std::string> problems;
    const json& root = doc.Root();
    if (!root.is_object() || !root.contains("levels") || !root["levels"].is_array()) {
        Warn(doc.Where(Pointer(), "expected an object with a list \"levels\""));
        return;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != "levels")
            problems.push_back(doc.Where(Pointer("/" + it.key()), "unknown field \"" + it.key() + "\""));
    }
    static const std::regex kId("[a-z][a-z0-9_]*");
    const json& list = root["levels"];
    // Where each ordinary character was first put, to report one that stands on two levels.
    std::map<std::string, std::string> placed;
    std::vector<std::vector<std::pair<std::string, Pointer>>> previousOf;

    for (std::size_t i = 0; i < list.size(); ++i) {
        Pointer at("/levels/" + std::to_string(i));
        if (!doc.CheckMembers(at,
                              {"id", "name", "picture", "backgrounds", "characters", "strength", "default",
                               "previous", "at"},
                              problems))
            continue;
        LevelReader entry(doc, at, problems);
        LevelDefinition level;
        level.line = doc.LineOf(at);
        level.id = entry.Text("id");
        if (level.id.empty())
            continue;
        if (!std::regex_match(level.id, kId))
            entry.Fail(at / "id", "a level id is lower-case letters, digits and \"_\"");
        if (IndexOf(level.id) >= 0) {
            entry.Fail(at / "id", "level \"" + level.id + "\" is listed twice");
            continue;
        }
        level.nameKey = entry.Text("name");
        level.picture = entry.Text("picture");
        if (!level.picture.empty() && !HasPicture(level.picture))
            entry.Fail(at / "picture", "no picture \"" + level.picture + "\"");

        for (const auto& [background, where] : entry.Texts("backgrounds", true)) {
            if (!HasPicture(background))
                entry.Fail(where, "no picture \"" + background + "\"");
            else if (std::count(level.backgrounds.begin(), level.backgrounds.end(), background))
                entry.Fail(where, "background \"" + background + "\" is listed twice");
            else
                level.backgrounds.push_back(background);
        }
        if (int(level.backgrounds.size()) < LeastBackgrounds)
            entry.Fail(at / "backgrounds", "a level needs at least " + std::to_string(LeastBackgrounds) +
                                               " backgrounds of its own for the level window");

        for (const auto& [key, where] : entry.Texts("characters", true)) {
            const CharacterDefinition* character = FindCharacter(key);
            if (!character) {
                entry.Fail(where, "\"" + key + "\" is no player key code of characters.json");
            } else if (character->secret) {
                entry.Fail(where, "secret character \"" + key + "\" stands on no level");
            } else if (placed.count(key)) {
                entry.Fail(where, "\"" + key + "\" is already on level \"" + placed[key] + "\"");
            } else {
                placed[key] = level.id;
                level.characters.push_back(key);
            }
        }
        int count = int(level.characters.size());
        if (count < LeastCharacters || count > MostCharacters)
            entry.Fail(at / "characters", "a level has " + std::to_string(LeastCharacters) + " or " +
                                              std::to_string(MostCharacters) + " characters, not " +
                                              std::to_string(count));

        level.strength = entry.Int("strength", 0, 100);
        level.isDefault = entry.Bool("default");
        previousOf.push_back(entry.Texts("previous", false));
        level.at = entry.Point("at", MapSize);
        levels_.push_back(std::move(level));
    }

    // Previous levels may come later in the file; they are resolved once all are read.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        for (const auto& [id, where] : previousOf[i]) {
            if (id == levels_[i].id)
                problems.push_back(doc.Where(where, "a level cannot come before itself"));
            else if (IndexOf(id) < 0)
                problems.push_back(doc.Where(where, "no level \"" + id + "\""));
            else
                levels_[i].previous.push_back(id);
        }
    }
    for (const CharacterDefinition& character : characters_) {
        if (!character.secret && !placed.count(character.PlayerKeyCode()))
            problems.push_back(doc.Where(
                Pointer("/levels"), std::string("\"") + character.PlayerKeyCode() + "\" stands on no level"));
    }
    for (std::string& p : problems)
        Warn(std::move(p));
    CheckMap(doc.LineOf(Pointer("/levels")));
}

void LevelsLoader::CheckMap(int listLine) {
    auto where = [&](int line) { return fileName_ + ":" + std::to_string(line) + ": "; };
    if (levels_.empty()) {
        Warn(where(listLine) + "the map has no level");
        return;
    }
    if (std::none_of(levels_.begin(), levels_.end(), [](const LevelDefinition& l) { return l.isDefault; }))
        Warn(where(listLine) + "no level is a default level, so none is open on a fresh game");
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const LevelDefinition& level = levels_[i];
        if (!level.isDefault && level.previous.empty())
            Warn(where(level.line) + "level \"" + level.id +
                 "\" is no default level and has no previous level, "
                 "so it never opens");
        if (i > 0 && level.strength < levels_[i - 1].strength)
            Warn(where(level.line) + "level \"" + level.id +
                 "\" is weaker than the level before it on the map");
    }
    // Every level must be reachable from a default level by opening characters.
    std::vector<bool> reached(levels_.size(), false);
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            if (reached[i])
                continue;
            bool open = levels_[i].isDefault;
            for (const std::string& id : levels_[i].previous)
                open = open || reached[std::size_t(IndexOf(id))];
            if (open)
                reached[i] = grew = true;
        }
    }
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (!reached[i] && (levels_[i].isDefault || !levels_[i].previous.empty()))
            Warn(where(levels_[i].line) + "level \"" + levels_[i].id +
                 "\" cannot be reached from a default level");
    }
}

}  // namespace dh
