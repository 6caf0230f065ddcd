/*
 * Reads the skill and character lists from JSON, keeps the entries without problems and turns the
 * problems into warnings. Skills must be loaded before characters, because a character's skills
 * are looked up among those already accepted; LoadFolder keeps that order, and code that calls the
 * text loaders itself must do so too. In each loader the problems of a whole document gather in
 * one list, and an entry is kept if the count has not grown while it was read. CheckPictures
 * belongs after both: it walks the kept entries and warns about missing art without dropping any.
 */
#include "scenes/content/ContentLoader.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <set>

#include "platform/assets/EntryReader.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

using Need = EntryReader::Need;
using Range = EntryReader::Range;

// [low, high] with low <= high, both whole numbers of at least `least`.
void ReadIntRange(const EntryReader& entry, std::string_view key, int least, int& low, int& high) {
    // The results are written at the very end, so on every early return low and high keep the
    // values the caller gave them.
    auto range = entry.Member(key, Need::Required);
    if (!range)
        return;
    const nlohmann::json& v = range->Value();
    // The order of the tests matters: v[0] and v[1] may be looked at once v is known to be an
    // array of two.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer()) {
        range->NotA("[low, high] in whole numbers");
        return;
    }
    int a = v[0].get<int>(), b = v[1].get<int>();
    // There is no need to test b against least, since it follows from the other two. With a least
    // of 0, [4, 9] passes, [-1, 3] fails the first test and [9, 4] the second.
    if (a < least || b < a) {
        range->Bad(std::string("\"").append(key) + "\" must have " + std::to_string(least) +
                   " <= low <= high");
        return;
    }
    low = a;
    high = b;
}

// Matches the whole word, capitals included, and leaves motion as it was when the word is unknown.
// A new motion needs a row in this table before content can use it.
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
    // Logged before the move, because a moved-from string can't be relied on to hold its text.
    Log::Write(line);
    warnings_.push_back(std::move(line));
}

bool ContentLoader::ReadFile(const std::filesystem::path& path, std::string& text) {
    // The reader's own complaints go through Warn as well, so they reach both the log and
    // warnings_. On failure the caller's text stays untouched.
    std::optional<std::string> read =
        ReadContentFile(path, [this](std::string line) { Warn(std::move(line)); });
    if (read)
        text = std::move(*read);
    return read.has_value();
}

void ContentLoader::LoadFolder(const std::filesystem::path& contentDir) {
    // One buffer serves both files. It is parsed only after a successful read, so a failed second
    // read can't send the skills' text to the character loader. If the skills fail to load into a
    // new loader, the characters are still read, but each is refused because its skills can't be
    // found.
    std::string text;
    if (ReadFile(contentDir / skillsFile_, text))
        LoadSkillsText(text, skillsFile_);
    if (ReadFile(contentDir / charactersFile_, text))
        LoadCharactersText(text, charactersFile_);
}

// Returns a pointer into skills_, or nullptr. LoadCharactersText sorts a character's skills by
// comparing these pointers, which gives the catalogue's order as long as skills_ keeps its
// elements in one block, as a std::vector does: skills at places 5, 0 and 2 come out as 0, 2, 5.
const SkillDefinition* ContentLoader::FindSkill(const std::string& key) const {
    for (const SkillDefinition& skill : skills_) {
        if (skill.key == key)
            return &skill;
    }
    return nullptr;
}

void ContentLoader::LoadSkillsText(std::string_view text, const std::string& fileName) {
    // Kept for the warnings of CheckPictures. LoadFolder passes this very member, and assigning a
    // std::string to itself leaves it unchanged.
    skillsFile_ = fileName;
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Warn(doc.Error());
        return;
    }
    std::vector<std::string> problems;
    auto list = EntryReader(doc, problems, EntryReader::Voice::FieldMustBe).SoleList("skills");
    // The list is tested in the loop's condition instead of by an early return, so that problems
    // found while opening it are still reported below.
    for (std::size_t i = 0; list && i < list->Size(); ++i) {
        EntryReader entry = list->At(i);
        // Earlier entries may have left problems in the shared list, so the count is compared with
        // this mark and not with zero: if it is 2 here, it must still be 2 at the end.
        std::size_t before = entry.ProblemCount();
        if (!entry.Members({"key", "waitToPlay", "waitToHit", "particlesTime", "cameraShake", "damage",
                            "reload", "manaPrice", "motion", "particles"})) {
            continue;
        }
        SkillDefinition skill;
        // The parsed document is gone when this function returns, so the line number is stored for
        // CheckPictures.
        skill.line = entry.Line();
        entry.Text("key", skill.key, Need::Required);
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test. An empty key is left to the Text call above.
        if (!skill.key.empty() && skill.key.rfind("skill_", 0) != 0)
            entry.At("key").Bad("a skill key code starts with \"skill_\"");
        // Sees accepted skills only, so a key whose first entry was refused is not a duplicate.
        if (FindSkill(skill.key))
            entry.At("key").Bad("skill \"" + skill.key + "\" is listed twice");
        // Reading goes on after a problem, so one load can report several mistakes in the same
        // entry.
        entry.Number("waitToPlay", skill.waitToPlay, Range::AtLeast(0), Need::Required);
        entry.Number("waitToHit", skill.waitToHit, Range::AtLeast(0), Need::Required);
        // Not marked as required, so a skill without it keeps the definition's default.
        entry.Number("particlesTime", skill.particlesTime, Range::AtLeast(0));
        entry.Number("cameraShake", skill.cameraShake, Range::AtLeast(0), Need::Required);
        ReadIntRange(entry, "damage", 0, skill.damageMin, skill.damageMax);
        entry.Integer("reload", skill.reload, Range::AtLeast(0), Need::Required);
        entry.Integer("manaPrice", skill.manaPrice, Range::AtLeast(0), Need::Required);
        std::string motion;
        // A missing or empty word stops before ParseMotion and is not also called unknown. When
        // the word is known, the same condition stores it in the skill.
        if (entry.Text("motion", motion, Need::Required) && !motion.empty() &&
            !ParseMotion(motion, skill.motion))
            entry.At("motion").Bad("unknown motion \"" + motion + "\"");
        auto particles = entry.List("particles", "a list");
        for (std::size_t p = 0; particles && p < particles->Size(); ++p) {
            EntryReader burst = particles->At(p);
            // The same counting as for the skill, one level down, to add a line for the burst as a
            // whole after its separate problems.
            std::size_t burstBefore = burst.ProblemCount();
            SkillParticlesDefinition fx;
            if (burst.Members({"sprite", "count", "startColor", "endColor", "speed", "gravity", "lifetime",
                               "size", "direction", "spread", "at"})) {
                burst.Text("sprite", fx.sprite);
                burst.Integer("count", fx.count, Range::AtLeast(1), Need::Required);
                burst.Colour("startColor", fx.startColor);
                burst.Colour("endColor", fx.endColor);
                burst.NumberPair("speed", fx.speedMin, fx.speedMax, "a pair of numbers");
                burst.Number("gravity", fx.gravity, Range::AtLeast(-100));
                burst.Number("lifetime", fx.lifetime, Range::AtLeast(0.05f));
                burst.NumberPair("size", fx.startSize, fx.endSize, "a pair of numbers");
                burst.Number("direction", fx.direction, Range::AtLeast(-360));
                burst.Number("spread", fx.spread, Range::AtLeast(0));
                burst.NumberPair("at", fx.at.x, fx.at.y, "a pair of numbers", Need::Required);
            }
            if (burst.ProblemCount() != burstBefore)
                burst.Bad("bad particle burst");
            // A burst with problems is added as well, but the raised count then keeps the whole
            // skill out.
            skill.particles.push_back(fx);
        }
        if (entry.ProblemCount() == before)
            skills_.push_back(std::move(skill));
    }
    // Reported after the loop, once the list is no longer needed for counting, so the texts can be
    // moved out.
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
    // regex_match must cover the whole name: "char07" passes, "char7" and "char123" do not. Being
    // static, the pattern is built once.
    static const std::regex kName("char[0-9]{2}");
    // The battle has three skill buttons; a fourth skill would be shown on the cards but never
    // be given.
    std::vector<std::string> problems;
    auto list = EntryReader(doc, problems, EntryReader::Voice::FieldMustBe).SoleList("characters");
    std::set<std::string> names;
    for (std::size_t i = 0; list && i < list->Size(); ++i) {
        EntryReader entry = list->At(i);
        std::size_t before = entry.ProblemCount();
        if (!entry.Members({"name", "secret", "health", "mana", "weaponDamage", "weaponAddMana", "heal",
                            "healManaPrice", "skills"})) {
            continue;
        }
        CharacterDefinition character;
        character.line = entry.Line();
        entry.Text("name", character.name, Need::Required);
        if (!character.name.empty() && !std::regex_match(character.name, kName))
            entry.At("name").Bad("a character is named \"charNN\"");
        // One call both records the name and tells whether it was new. Unlike the skills, a name
        // counts even if its first entry is refused for another reason.
        if (!names.insert(character.name).second)
            entry.At("name").Bad("character \"" + character.name + "\" is listed twice");
        entry.Flag("secret", character.secret);
        entry.Integer("health", character.health, Range::AtLeast(1), Need::Required);
        entry.Integer("mana", character.mana, Range::AtLeast(0), Need::Required);
        ReadIntRange(entry, "weaponDamage", 0, character.weaponDamageMin, character.weaponDamageMax);
        entry.Integer("weaponAddMana", character.weaponAddMana, Range::AtLeast(0), Need::Required);
        ReadIntRange(entry, "heal", 0, character.healMin, character.healMax);
        entry.Integer("healManaPrice", character.healManaPrice, Range::AtLeast(0), Need::Required);
        if (auto skills = entry.List("skills", "a list of skill key codes", 0, Need::Required)) {
            skills->EachText("a skill key code is a text",
                             [&](const EntryReader& at, const std::string& key) {
                                 if (!FindSkill(key))
                                     at.Bad("no skill \"" + key + "\" in the skill catalogue");
                                 else if (std::count(character.skills.begin(), character.skills.end(), key))
                                     at.Bad("skill \"" + key + "\" is listed twice");
                                 else
                                     character.skills.push_back(key);
                             });
            // The message spells the number out, so it has to change together with
            // kSkillsPerCharacter.
            if (character.skills.size() != std::size_t(kSkillsPerCharacter))
                skills->Bad("a character has exactly three skills, it lists " +
                            std::to_string(character.skills.size()));
            // The battle fills its buttons in the catalogue's order; keeping the character's
            // list in that order lets every screen show the skills as the buttons will.
            std::stable_sort(
                character.skills.begin(), character.skills.end(),
                [&](const std::string& a, const std::string& b) { return FindSkill(a) < FindSkill(b); });
        }
        if (entry.ProblemCount() == before)
            characters_.push_back(std::move(character));
    }
    for (std::string& p : problems)
        Warn(std::move(p));
}

void ContentLoader::CheckPictures(const PictureLibrary& pictures) {
    // Gives lines such as characters.json:40: char07 body: no picture "char07_body". It asks Has,
    // so the check loads nothing through Get.
    auto need = [&](const std::string& file, int line, const std::string& picture, const std::string& what) {
        if (!pictures.Has(picture))
            Warn(file + ":" + std::to_string(line) + ": " + what + ": no picture \"" + picture + "\"");
    };
    for (const SkillDefinition& skill : skills_) {
        // The skill's key doubles as the name of its icon picture.
        need(skillsFile_, skill.line, skill.key, skill.key + " icon");
        need(skillsFile_, skill.line, skill.EffectPicture(), skill.key + " effect");
        for (const SkillParticlesDefinition& fx : skill.particles) {
            // A burst may leave its sprite out, and an empty name is no missing picture.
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
