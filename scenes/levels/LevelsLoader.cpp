/*
 * Turns the JSON list of levels into LevelDefinitions and a list of warnings. LoadFolder reads the
 * file and passes its text to LoadText, which reads the entries in one pass, resolves their
 * previous ids in a second, and then lets CheckMap look at the map as a whole. Problems found in
 * entries gather in a local list that is handed to Warn before CheckMap runs, while CheckMap calls
 * Warn directly, so the entries' problems come first in the warnings.
 */
#include "scenes/levels/LevelsLoader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <regex>

#include "platform/assets/EntryReader.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

using Need = EntryReader::Need;

// Gives an empty string for a missing member, a value of another type and an empty text alike, so
// callers need a single empty() test.
std::string FilledText(const EntryReader& level, std::string_view key) {
    auto text = level.Member(key, Need::Required);
    if (!text)
        return {};
    // The type test has to come first: get_ref to a string reference throws on a JSON value of
    // another type.
    if (!text->Value().is_string() || text->Value().get_ref<const std::string&>().empty()) {
        text->NotA("a text that is not empty");
        return {};
    }
    return text->Value().get<std::string>();
}

// The texts of a list, each with its place; a non-text entry is reported and left out.
std::vector<EntryReader> Texts(const EntryReader& level, std::string_view key, Need need) {
    // Readers are collected rather than strings, so that a caller can report a problem at the very
    // entry it concerns.
    std::vector<EntryReader> out;
    if (auto list = level.List(key, "a list of texts", 0, need)) {
        list->EachText(std::string("an entry of \"").append(key) + "\" must be a text",
                       [&](const EntryReader& at, const std::string&) { out.push_back(at); });
    }
    return out;
}

}  // namespace

void LevelsLoader::Warn(std::string line) {
    Log::Write(line);
    warnings_.push_back(std::move(line));
}

// The result points into the caller's vector, which characters_ only refers to, so it holds only
// while that vector stays alive and unchanged.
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

// While LoadText is still reading entries this sees only the levels accepted so far, which is what
// makes it usable as the test for a repeated id.
int LevelsLoader::IndexOf(const std::string& id) const {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i].id == id)
            return int(i);
    }
    return -1;
}

void LevelsLoader::LoadFolder(const std::filesystem::path& contentDir) {
    std::optional<std::string> text =
        ReadContentFile(contentDir / fileName_, [this](std::string line) { Warn(std::move(line)); });
    if (text)
        LoadText(*text, fileName_);
}

void LevelsLoader::LoadText(std::string_view text, const std::string& fileName) {
    // LoadFolder passes fileName_ itself, which makes this a self-assignment; std::string allows
    // that. CheckMap later builds its "file:line" prefix from the member.
    fileName_ = fileName;
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Warn(doc.Error());
        return;
    }
    std::vector<std::string> problems;
    auto list = EntryReader(doc, problems, EntryReader::Voice::FieldMustBe).SoleList("levels");
    if (!list) {
        for (std::string& p : problems)
            Warn(std::move(p));
        return;
    }
    // The whole id has to match: "forest_2" passes, "Forest" and "2forest" do not. Being static,
    // the expression is compiled once, on the first load.
    static const std::regex kId("[a-z][a-z0-9_]*");
    // Where each ordinary character was first put, to report one that stands on two levels.
    std::map<std::string, std::string> placed;
    // Runs parallel to levels_, which is empty on a loader's first load: both get their element
    // after the last continue of the loop, so previousOf[i] belongs to levels_[i].
    std::vector<std::vector<EntryReader>> previousOf;

    for (std::size_t i = 0; i < list->Size(); ++i) {
        EntryReader entry = list->At(i);
        if (!entry.Members({"id", "name", "picture", "backgrounds", "characters", "strength", "default",
                            "previous", "at"})) {
            continue;
        }
        LevelDefinition level;
        level.line = entry.Line();
        level.id = FilledText(entry, "id");
        if (level.id.empty())
            continue;
        // An id of the wrong shape is only reported. The level is kept, so other levels that name
        // it as previous still resolve; a repeated id drops the later entry.
        if (!std::regex_match(level.id, kId))
            entry.At("id").Bad("a level id is lower-case letters, digits and \"_\"");
        if (IndexOf(level.id) >= 0) {
            entry.At("id").Bad("level \"" + level.id + "\" is listed twice");
            continue;
        }
        level.nameKey = FilledText(entry, "name");
        level.picture = FilledText(entry, "picture");
        // An empty name was already reported by FilledText and would otherwise draw a second
        // complaint here.
        if (!level.picture.empty() && !HasPicture(level.picture))
            entry.At("picture").Bad("no picture \"" + level.picture + "\"");

        for (const EntryReader& at : Texts(entry, "backgrounds", Need::Required)) {
            const std::string& background = at.Value().get_ref<const std::string&>();
            if (!HasPicture(background))
                at.Bad("no picture \"" + background + "\"");
            else if (std::count(level.backgrounds.begin(), level.backgrounds.end(), background))
                at.Bad("background \"" + background + "\" is listed twice");
            else
                level.backgrounds.push_back(background);
        }
        // The count is taken after unknown and repeated names were left out: two entries of which
        // one has no picture leave 1, and that is reported as too few as well. Too many are
        // reported but all kept.
        if (int(level.backgrounds.size()) < LeastBackgrounds)
            entry.At("backgrounds")
                .Bad("a level needs at least " + std::to_string(LeastBackgrounds) +
                     " backgrounds of its own for the level window");
        else if (int(level.backgrounds.size()) > MostBackgrounds)
            entry.At("backgrounds")
                .Bad("the level window shows " + std::to_string(MostBackgrounds) + " backgrounds, not " +
                     std::to_string(level.backgrounds.size()));

        for (const EntryReader& at : Texts(entry, "characters", Need::Required)) {
            const std::string& key = at.Value().get_ref<const std::string&>();
            const CharacterDefinition* character = FindCharacter(key);
            if (!character) {
                at.Bad("\"" + key + "\" is no player key code of characters.json");
            } else if (character->secret) {
                at.Bad("secret character \"" + key + "\" stands on no level");
            } else if (placed.count(key)) {
                at.Bad("\"" + key + "\" is already on level \"" + placed[key] + "\"");
            } else {
                // Recorded while the level is still being read, so a key repeated within one level
                // is caught too. Unknown and secret characters never get here, and the check for
                // unplaced characters further down relies on that.
                placed[key] = level.id;
                level.characters.push_back(key);
            }
        }
        int count = int(level.characters.size());
        if (count < LeastCharacters || count > MostCharacters)
            entry.At("characters")
                .Bad("a level has " + std::to_string(LeastCharacters) + " or " +
                     std::to_string(MostCharacters) + " characters, not " + std::to_string(count));

        entry.Integer("strength", level.strength, EntryReader::Range::Between(0, 100), Need::Required);
        entry.Flag("default", level.isDefault);
        previousOf.push_back(Texts(entry, "previous", Need::Optional));
        // The middle of the map, {640, 360}, stays when "at" gives no usable pair.
        level.at = {MapSize.x / 2, MapSize.y / 2};
        Vec2 at;
        if (entry.NumberPair("at", at.x, at.y, "[x, y]", Need::Required)) {
            const Vec2 half{CardSize.x / 2, CardSize.y / 2};
            // The card is centred on its point, so with half a card being 102 the point may lie
            // from 102 to 1178 across and from 102 to 618 down. A point at [50, 700] is reported
            // and moved to [102, 618].
            if (at.x < half.x || at.y < half.y || at.x > MapSize.x - half.x || at.y > MapSize.y - half.y) {
                entry.At("at").Bad("the level's card at \"at\" reaches outside the map picture");
                at = {std::clamp(at.x, half.x, MapSize.x - half.x),
                      std::clamp(at.y, half.y, MapSize.y - half.y)};
            }
            level.at = at;
        }
        levels_.push_back(std::move(level));
    }

    // Previous levels may come later in the file; they are resolved once all are read.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        // Only ids that IndexOf finds are stored, and CheckMap uses its result as an index without
        // testing for -1.
        for (const EntryReader& at : previousOf[i]) {
            const std::string& id = at.Value().get_ref<const std::string&>();
            if (id == levels_[i].id)
                at.Bad("a level cannot come before itself");
            else if (IndexOf(id) < 0)
                at.Bad("no level \"" + id + "\"");
            else
                levels_[i].previous.push_back(id);
        }
    }
    for (const CharacterDefinition& character : characters_) {
        if (!character.secret && !placed.count(character.PlayerKeyCode()))
            list->Bad(std::string("\"") + character.PlayerKeyCode() + "\" stands on no level");
    }
    for (std::string& p : problems)
        Warn(std::move(p));
    CheckMap(list->Line());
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
        // Neighbours are compared in file order, and equal strength is fine: 20, 20, 15 gives one
        // warning, for the third level.
        if (i > 0 && level.strength < levels_[i - 1].strength)
            Warn(where(level.line) + "level \"" + level.id +
                 "\" is weaker than the level before it on the map");
    }
    // Every level must be reachable from a default level by opening characters.
    std::vector<bool> reached(levels_.size(), false);
    // Passes repeat until one adds nothing, since a level may stand before the one that opens it.
    // If A needs B and B is a default level listed after A, the first pass reaches B, the second
    // A, and the third ends the loop. Each repeat needs a newly reached level, so the loop is
    // bound to end.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            if (reached[i])
                continue;
            bool open = levels_[i].isDefault;
            // One reached previous level is enough; they need not all be reached.
            for (const std::string& id : levels_[i].previous)
                open = open || reached[std::size_t(IndexOf(id))];
            if (open)
                reached[i] = grew = true;
        }
    }
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        // A level with neither the default flag nor a previous level was reported above already.
        // What is left are levels that only name each other in a circle, and levels that lie
        // behind one that never opens.
        if (!reached[i] && (levels_[i].isDefault || !levels_[i].previous.empty()))
            Warn(where(levels_[i].line) + "level \"" + levels_[i].id +
                 "\" cannot be reached from a default level");
    }
}

}  // namespace dh
