#include "scenes/content/ContentLoader.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/assets/PictureLibrary.h"
#include "platform/audio/LocatedJson.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// Reads the fields of one entry, warning for every field that is missing or of the wrong kind.
class EntryReader {
public:
    EntryReader(const LocatedJson& doc, Pointer at, std::vector<std::string>& problems)
        : doc_(doc), at_(std::move(at)), problems_(problems), value_(doc.Root()[at_]) {}

    bool Ok() const { return ok_; }
    const json& Value() const { return value_; }
    const Pointer& At() const { return at_; }
    int Line() const { return doc_.LineOf(at_); }

    void Fail(const Pointer& where, const std::string& message) {
        problems_.push_back(doc_.Where(where, message));
        ok_ = false;
    }

    bool IsObject() {
        if (value_.is_object())
            return true;
        Fail(at_, "expected an object");
        return false;
    }

    void OnlyFields(std::initializer_list<std::string_view> allowed) {
        for (auto it = value_.begin(); it != value_.end(); ++it) {
            if (std::find(allowed.begin(), allowed.end(), std::string_view(it.key())) == allowed.end())
                Fail(at_ / it.key(), "unknown field \"" + it.key() + "\"");
        }
    }

    const json* Field(const char* key, bool required = true) {
        auto it = value_.find(key);
        if (it == value_.end()) {
            if (required)
                Fail(at_, std::string("missing field \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    int Int(const char* key, int min, int fallback = 0, bool required = true) {
        const json* v = Field(key, required);
        if (!v)
            return fallback;
        if (!v->is_number_integer()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be a whole number");
            return fallback;
        }
        long long n = v->get<long long>();
        if (n < min || n > 1000000) {
            Fail(at_ / key, std::string("\"") + key + "\" is out of range");
            return fallback;
        }
        return int(n);
    }

    float Number(const char* key, float min, float fallback = 0, bool required = true) {
        const json* v = Field(key, required);
        if (!v)
            return fallback;
        if (!v->is_number()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be a number");
            return fallback;
        }
        double n = v->get<double>();
        if (n < min || n > 1000000) {
            Fail(at_ / key, std::string("\"") + key + "\" is out of range");
            return fallback;
        }
        return float(n);
    }

    // [low, high] with low <= high, both whole numbers of at least `min`.
    bool IntRange(const char* key, int min, int& low, int& high) {
        const json* v = Field(key);
        if (!v)
            return false;
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number_integer() ||
            !(*v)[1].is_number_integer()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be [low, high] in whole numbers");
            return false;
        }
        low = (*v)[0].get<int>();
        high = (*v)[1].get<int>();
        if (low < min || high < low) {
            Fail(at_ / key,
                 std::string("\"") + key + "\" must have " + std::to_string(min) + " <= low <= high");
            return false;
        }
        return true;
    }

    bool FloatPair(const char* key, float& a, float& b, bool required) {
        const json* v = Field(key, required);
        if (!v)
            return false;
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be a pair of numbers");
            return false;
        }
        a = (*v)[0].get<float>();
        b = (*v)[1].get<float>();
        return true;
    }

    std::string String(const char* key, bool required = true) {
        const json* v = Field(key, required);
        if (!v)
            return {};
        if (!v->is_string()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be a text");
            return {};
        }
        return v->get<std::string>();
    }

    bool Bool(const char* key, bool fallback) {
        const json* v = Field(key, false);
        if (!v)
            return fallback;
        if (!v->is_boolean()) {
            Fail(at_ / key, std::string("\"") + key + "\" must be true or false");
            return fallback;
        }
        return v->get<bool>();
    }

    Color Colour(const char* key, Color fallback) {
        const json* v = Field(key, false);
        if (!v)
            return fallback;
        Color c;
        if (!v->is_string() || !Color::FromHex(v->get<std::string>().c_str(), c)) {
            Fail(at_ / key, std::string("\"") + key + "\" must be \"#rrggbb\" or \"#rrggbbaa\"");
            return fallback;
        }
        return c;
    }

private:
    const LocatedJson& doc_;
    Pointer at_;
    std::vector<std::string>& problems_;
    const json& value_;
    bool ok_ = true;
};

// The entries of `listName` in the document's root object, or nothing (with a warning).
const json* EntryList(const LocatedJson& doc, const char* listName, std::vector<std::string>& problems) {
    const json& root = doc.Root();
    if (!root.is_object() || !root.contains(listName) || !root[listName].is_array()) {
        problems.push_back(
            doc.Where(Pointer(), std::string("expected an object with a list \"") + listName + "\""));
        return nullptr;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != listName)
            problems.push_back(doc.Where(Pointer("/" + it.key()), "unknown field \"" + it.key() + "\""));
    }
    return &root[listName];
}

bool ParseMotion(const std::string& word, SkillDefinition::Motion& motion) {
    using M = SkillDefinition::Motion;
    static const std::pair<const char*, M> kWords[] = {{"projectile", M::Projectile},
                                                       {"fall", M::Fall},
                                                       {"rise", M::Rise},
                                                       {"burst", M::Burst},
                                                       {"sweep", M::Sweep}};
    for (const auto& [name, value] : kWords) {
        if (word == name) {
            motion = value;
            return true;
        }
    }
    return false;
}

}  // namespace

void ContentLoader::Warn(std::string line) {
    Log::Write(line);
    warnings_.push_back(std::move(line));
}

bool ContentLoader::ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Warn(path.filename().string() + ":0: cannot read " + path.string());
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

void ContentLoader::LoadFolder(const std::filesystem::path& contentDir) {
    std::string text;
    if (ReadFile(contentDir / skillsFile_, text))
        LoadSkillsText(text, skillsFile_);
    if (ReadFile(contentDir / charactersFile_, text))
        LoadCharactersText(text, charactersFile_);
}

const SkillDefinition* ContentLoader::FindSkill(const std::string& key) const {
    for (const SkillDefinition& skill : skills_) {
        if (skill.key == key)
            return &skill;
    }
    return nullptr;
}

void ContentLoader::LoadSkillsText(std::string_view text, const std::string& fileName) {
    skillsFile_ = fileName;
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Warn(doc.Error());
        return;
    }
    std::vector<std::string> problems;
    const json* list = EntryList(doc, "skills", problems);
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        EntryReader entry(doc, Pointer("/skills/" + std::to_string(i)), problems);
        if (!entry.IsObject())
            continue;
        entry.OnlyFields({"key", "waitToPlay", "waitToHit", "particlesTime", "cameraShake", "damage",
                          "reload", "manaPrice", "motion", "particles"});
        SkillDefinition skill;
        skill.line = entry.Line();
        skill.key = entry.String("key");
        if (!skill.key.empty() && skill.key.rfind("skill_", 0) != 0)
            entry.Fail(entry.At() / "key", "a skill key code starts with \"skill_\"");
        if (FindSkill(skill.key))
            entry.Fail(entry.At() / "key", "skill \"" + skill.key + "\" is listed twice");
        skill.waitToPlay = entry.Number("waitToPlay", 0);
        skill.waitToHit = entry.Number("waitToHit", 0);
        skill.particlesTime = entry.Number("particlesTime", 0, 0, false);
        skill.cameraShake = entry.Number("cameraShake", 0);
        entry.IntRange("damage", 0, skill.damageMin, skill.damageMax);
        skill.reload = entry.Int("reload", 0);
        skill.manaPrice = entry.Int("manaPrice", 0);
        std::string motion = entry.String("motion");
        if (!motion.empty() && !ParseMotion(motion, skill.motion))
            entry.Fail(entry.At() / "motion", "unknown motion \"" + motion + "\"");
        if (const json* particles = entry.Field("particles", false)) {
            if (!particles->is_array())
                entry.Fail(entry.At() / "particles", "\"particles\" must be a list");
            for (std::size_t p = 0; particles->is_array() && p < particles->size(); ++p) {
                EntryReader burst(doc, entry.At() / "particles" / p, problems);
                if (!burst.IsObject()) {
                    entry.Fail(burst.At(), "bad particle burst");
                    continue;
                }
                burst.OnlyFields({"sprite", "count", "startColor", "endColor", "speed", "gravity", "lifetime",
                                  "size", "direction", "spread", "at"});
                SkillParticlesDefinition fx;
                fx.sprite = burst.String("sprite", false);
                fx.count = burst.Int("count", 1, fx.count);
                fx.startColor = burst.Colour("startColor", fx.startColor);
                fx.endColor = burst.Colour("endColor", fx.endColor);
                burst.FloatPair("speed", fx.speedMin, fx.speedMax, false);
                fx.gravity = burst.Number("gravity", -100, fx.gravity, false);
                fx.lifetime = burst.Number("lifetime", 0.05f, fx.lifetime, false);
                burst.FloatPair("size", fx.startSize, fx.endSize, false);
                fx.direction = burst.Number("direction", -360, fx.direction, false);
                fx.spread = burst.Number("spread", 0, fx.spread, false);
                burst.FloatPair("at", fx.at.x, fx.at.y, true);
                if (!burst.Ok())
                    entry.Fail(burst.At(), "bad particle burst");
                skill.particles.push_back(fx);
            }
        }
        if (entry.Ok())
            skills_.push_back(std::move(skill));
    }
    for (std::string& p : problems)
        Warn(std::move(p));
}

void ContentLoader::LoadCharactersText(std::string_view text, const std::string& fileName) {
    charactersFile_ = fileName;
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Warn(doc.Error());
        return;
    }
    static const std::regex kName("char[0-9]{2}");
    constexpr std::size_t kLeastSkills = 3;
    std::vector<std::string> problems;
    const json* list = EntryList(doc, "characters", problems);
    std::set<std::string> names;
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        EntryReader entry(doc, Pointer("/characters/" + std::to_string(i)), problems);
        if (!entry.IsObject())
            continue;
        entry.OnlyFields({"name", "secret", "health", "mana", "weaponDamage", "weaponAddMana", "heal",
                          "healManaPrice", "skills"});
        CharacterDefinition character;
        character.line = entry.Line();
        character.name = entry.String("name");
        if (!character.name.empty() && !std::regex_match(character.name, kName))
            entry.Fail(entry.At() / "name", "a character is named \"charNN\"");
        if (!names.insert(character.name).second)
            entry.Fail(entry.At() / "name", "character \"" + character.name + "\" is listed twice");
        character.secret = entry.Bool("secret", false);
        character.health = entry.Int("health", 1);
        character.mana = entry.Int("mana", 0);
        entry.IntRange("weaponDamage", 0, character.weaponDamageMin, character.weaponDamageMax);
        character.weaponAddMana = entry.Int("weaponAddMana", 0);
        entry.IntRange("heal", 0, character.healMin, character.healMax);
        character.healManaPrice = entry.Int("healManaPrice", 0);
        if (const json* skills = entry.Field("skills")) {
            if (!skills->is_array())
                entry.Fail(entry.At() / "skills", "\"skills\" must be a list of skill key codes");
            for (std::size_t s = 0; skills->is_array() && s < skills->size(); ++s) {
                Pointer at = entry.At() / "skills" / s;
                if (!(*skills)[s].is_string()) {
                    entry.Fail(at, "a skill key code is a text");
                    continue;
                }
                std::string key = (*skills)[s].get<std::string>();
                if (!FindSkill(key))
                    entry.Fail(at, "no skill \"" + key + "\" in the skill catalogue");
                else if (std::count(character.skills.begin(), character.skills.end(), key))
                    entry.Fail(at, "skill \"" + key + "\" is listed twice");
                else
                    character.skills.push_back(key);
            }
            if (skills->is_array() && character.skills.size() < kLeastSkills)
                entry.Fail(entry.At() / "skills", "a character needs at least three skills");
        }
        if (entry.Ok())
            characters_.push_back(std::move(character));
    }
    for (std::string& p : problems)
        Warn(std::move(p));
}

void ContentLoader::CheckPictures(const PictureLibrary& pictures) {
    auto need = [&](const std::string& file, int line, const std::string& picture, const std::string& what) {
        if (!pictures.Has(picture))
            Warn(file + ":" + std::to_string(line) + ": " + what + ": no picture \"" + picture + "\"");
    };
    for (const SkillDefinition& skill : skills_) {
        need(skillsFile_, skill.line, skill.key, skill.key + " icon");
        need(skillsFile_, skill.line, skill.EffectPicture(), skill.key + " effect");
        for (const SkillParticlesDefinition& fx : skill.particles) {
            if (!fx.sprite.empty())
                need(skillsFile_, skill.line, fx.sprite, skill.key + " particles");
        }
    }
    for (const CharacterDefinition& character : characters_) {
        need(charactersFile_, character.line, character.BodyPicture(), character.name + " body");
        need(charactersFile_, character.line, character.IconPicture(), character.name + " icon");
    }
}

}  // namespace dh
