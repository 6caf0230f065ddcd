/*
 * Turns battles and opened cases into numbered, time-stamped events with a strict text form, and
 * does the same for a snapshot of the player's whole progress. TakeProgressNumber hands out the
 * numbers from the save, and the first call also stores the snapshot that the later events start
 * from. The number and the save's id together determine a seed, so whoever knows both can compute
 * it again. Both parsers read their lines in the order the writers put them and return nothing at
 * the first line that does not fit.
 */
#include "game/common/ProgressEvent.h"

#include <algorithm>

#include "game/common/SavedData.h"
#include "game/common/TextFields.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/system/UtcClock.h"

namespace dh {

using text_fields::IsKeyCode;
using text_fields::Number;
using text_fields::TakeLine;
using text_fields::Words;

namespace {

constexpr std::string_view kBattleHead = "battle 2";
constexpr std::string_view kCaseHead = "case 1";
constexpr std::string_view kSnapshotHead = "progress 1";
// Characters a snapshot may list: far more than the catalogue will ever hold.
constexpr std::size_t kMostSnapshotCharacters = 1000;

// The line "<field> <value>" with exactly one word after the field.
bool OneWord(std::string_view& text, std::string_view field, std::string_view& value) {
    // The line is gone from text even when the check below fails, so a caller gives up on the
    // first false and cannot try another field on the same line.
    std::string_view line;
    if (!TakeLine(text, line))
        return false;
    Words words(line);
    std::string_view word;
    return words.Next(word) && word == field && words.Next(value) && words.AtEnd();
}

template <class T>
bool NumberLine(std::string_view& text, std::string_view field, T& out, T least, T most) {
    std::string_view value;
    return OneWord(text, field, value) && Number(value, out, least, most);
}

// Sixteen hex digits are 64 bits, the width of ContentHasher's hash. Upper-case digits are
// refused, so one version has one spelling.
bool IsContentVersion(std::string_view word) {
    return word.size() == 16 && word.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// splitmix64's finaliser: every bit of the input moves every bit of the output.
std::uint64_t Mix(std::uint64_t x) {
    // Each step can be undone, so two different inputs never give the same output. Zero maps to
    // zero, which is one reason ProgressSeed adds a constant to the number before mixing it.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

namespace {
// An event of `kind` and `number` made now, by the game's UTC clock.
ProgressEvent Stamped(ProgressEvent::Kind kind, std::uint64_t number) {
    ProgressEvent e;
    e.kind = kind;
    e.number = number;
    e.fought = UtcClock::UnixSeconds(UtcClock::Now());
    return e;
}
}  // namespace

ProgressEvent ProgressEvent::BattleNow(std::uint64_t number, int level, const BattleRecord& record) {
    ProgressEvent e = Stamped(Kind::Battle, number);
    e.level = level;
    e.battle = record;
    return e;
}

ProgressEvent ProgressEvent::CaseNow(std::uint64_t number, const std::string& contentVersion,
                                     const std::string& gave) {
    ProgressEvent e = Stamped(Kind::Case, number);
    e.contentVersion = contentVersion;
    e.gave = gave;
    return e;
}

std::string ProgressEventText(const ProgressEvent& e) {
    std::string head = "number " + std::to_string(e.number) + "\nfought " + std::to_string(e.fought) + "\n";
    if (e.kind == ProgressEvent::Kind::Case)
        return std::string(kCaseHead) + "\n" + head + "content " + e.contentVersion + "\ngave " + e.gave +
               "\n";
    // The record's own text, with the head's revision and the three lines in their places.
    std::string record = BattleRecordText(e.battle);
    // Cuts the record between its seed and player lines. For "battle 1", a 16-digit content line
    // and "seed 7", afterHead is 9 and afterSeed is 41, so the 32 characters between them are the
    // content and seed lines with their line ends. This relies on the line order of the record's
    // text: a field put between seed and player there would land before the level here.
    std::size_t afterHead = record.find('\n') + 1;
    std::size_t afterSeed = record.find("\nplayer ") + 1;
    return std::string(kBattleHead) + "\n" + head + record.substr(afterHead, afterSeed - afterHead) +
           "level " + std::to_string(e.level) + "\n" + record.substr(afterSeed);
}

std::optional<ProgressEvent> ParseProgressEvent(std::string_view text) {
    ProgressEvent e;
    std::string_view head;
    if (!TakeLine(text, head))
        return std::nullopt;
    if (head == kBattleHead)
        e.kind = ProgressEvent::Kind::Battle;
    else if (head == kCaseHead)
        e.kind = ProgressEvent::Kind::Case;
    else
        return std::nullopt;
    // The type is spelled out because the plain literal bounds are ints, and deducing T from them
    // and from the 64-bit field would conflict.
    if (!NumberLine<std::uint64_t>(text, "number", e.number, 1, kMostProgressNumber) ||
        !NumberLine<std::int64_t>(text, "fought", e.fought, 0, kMostFoughtTime))
        return std::nullopt;
    if (e.kind == ProgressEvent::Kind::Case) {
        std::string_view content, gave;
        if (!OneWord(text, "content", content) || !IsContentVersion(content) ||
            !OneWord(text, "gave", gave) || !IsKeyCode(gave) || !text.empty())
            return std::nullopt;
        e.contentVersion = std::string(content);
        e.gave = std::string(gave);
        return e;
    }
    // The rest is a battle record with the level after its seed: put back together as the
    // record's own text, it goes through the record's strict parser.
    std::string_view content, seed;
    // The content and seed lines are taken unchecked, since ParseBattleRecord judges them below.
    // TakeLine drops the line ends, so they are added back, and "battle 1" stands in for the
    // event's own head, which the record's parser does not know.
    if (!TakeLine(text, content) || !TakeLine(text, seed) ||
        !NumberLine(text, "level", e.level, 0, saved::kMaxLevelIndex))
        return std::nullopt;
    std::string record = "battle 1\n";
    record.append(content).append("\n").append(seed).append("\n").append(text);
    std::optional<BattleRecord> battle = ParseBattleRecord(record);
    if (!battle)
        return std::nullopt;
    e.battle = std::move(*battle);
    return e;
}

std::uint64_t ProgressSeed(std::string_view id, std::uint64_t number) {
    // FNV-1a over the id's bytes, then the number mixed in and the whole mixed twice.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : id)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // Mixing the number first spreads neighbouring numbers such as 7 and 8 over all 64 bits before
    // they meet the id's hash. The sum may wrap, which is well defined for unsigned values.
    // Changing any constant or step here changes the seed of every number already handed out.
    return Mix(Mix(hash ^ Mix(number + 0x9e3779b97f4a7c15ull)));
}

std::uint64_t OpponentSeed(std::uint64_t battleSeed) {
    // The constant keeps this seed apart from the battle's own, so the two random streams do not
    // run alike. Different battle seeds still give different results, because both the xor and Mix
    // can be undone.
    return Mix(battleSeed ^ 0x6f70706f6e656e74ull);
}

const CharacterProgress* ProgressSnapshot::Find(std::string_view key) const {
    for (const CharacterProgress& c : characters) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

ProgressSnapshot TakeProgressSnapshot(PreferenceStore& store, const std::vector<std::string>& playerKeys) {
    ProgressSnapshot s;
    s.cases = saved::ReadCount(store, saved::kCaseCount);
    s.wins = saved::ReadCount(store, saved::kWinBattlesCount);
    s.battles = saved::ReadCount(store, saved::kAllBattlesCount);
    for (const std::string& key : playerKeys) {
        CharacterProgress c{key, saved::ReadCardCount(store, key), saved::ReadCount(store, saved::XpKey(key)),
                            saved::ReadLevelIndex(store, key)};
        // A character with nothing earned is left out, and its absence reads as zeros when the
        // snapshot is written back. A key that appears twice in playerKeys is listed once, since
        // the parser refuses a repeated character.
        if ((c.cards != 0 || c.xp != 0 || c.level != 0) && !s.Find(key))
            s.characters.push_back(std::move(c));
    }
    return s;
}

void WriteProgressSnapshot(PreferenceStore& store, const ProgressSnapshot& snapshot,
                           const std::vector<std::string>& playerKeys) {
    PreferenceGroup together(store);
    store.WriteInt(saved::kCaseCount, snapshot.cases);
    store.WriteInt(saved::kWinBattlesCount, snapshot.wins);
    store.WriteInt(saved::kAllBattlesCount, snapshot.battles);
    for (const std::string& key : playerKeys) {
        // A character missing from the snapshot is set to zero rather than left alone, so the save
        // ends up matching the snapshot and not a mixture of old and new. Snapshot entries whose
        // key is not in playerKeys are not written.
        const CharacterProgress* c = snapshot.Find(key);
        store.WriteInt(saved::CardCountKey(key), c ? c->cards : 0);
        store.WriteInt(saved::XpKey(key), c ? c->xp : 0);
        store.WriteInt(saved::LevelKey(key), c ? c->level : 0);
    }
}

std::string ProgressSnapshotText(const ProgressSnapshot& s) {
    std::string text = std::string(kSnapshotHead) + "\ncases " + std::to_string(s.cases) + "\nwins " +
                       std::to_string(s.wins) + "\nbattles " + std::to_string(s.battles) + "\n";
    for (const CharacterProgress& c : s.characters) {
        text += c.key + " " + std::to_string(c.cards) + " " + std::to_string(c.xp) + " " +
                std::to_string(c.level) + "\n";
    }
    return text;
}

std::string ProgressSnapshotText(PreferenceStore& store, const std::vector<std::string>& playerKeys) {
    return ProgressSnapshotText(TakeProgressSnapshot(store, playerKeys));
}

std::optional<ProgressSnapshot> ParseProgressSnapshot(std::string_view text) {
    ProgressSnapshot s;
    std::string_view head;
    if (!TakeLine(text, head) || head != kSnapshotHead || !NumberLine(text, "cases", s.cases, 0, INT_MAX) ||
        !NumberLine(text, "wins", s.wins, 0, INT_MAX) || !NumberLine(text, "battles", s.battles, 0, INT_MAX))
        return std::nullopt;
    std::string_view line;
    while (!text.empty()) {
        // The limit is tested while a line is still waiting, so exactly 1000 characters are
        // accepted and a further line is refused.
        if (!TakeLine(text, line) || s.characters.size() >= kMostSnapshotCharacters)
            return std::nullopt;
        Words words(line);
        std::string_view key;
        CharacterProgress c;
        if (!words.Next(key) || !IsKeyCode(key) || !text_fields::Int(words, c.cards, 0, INT_MAX) ||
            !text_fields::Int(words, c.xp, 0, INT_MAX) ||
            !text_fields::Int(words, c.level, 0, saved::kMaxLevelIndex) || !words.AtEnd() || s.Find(key))
            return std::nullopt;
        c.key = std::string(key);
        s.characters.push_back(std::move(c));
    }
    return s;
}

std::uint64_t TakeProgressNumber(PreferenceStore& store, const std::vector<std::string>& playerKeys) {
    PreferenceGroup together(store);
    // The first number of a save also keeps where its progress stood: what was earned before
    // it is the player's starting point, not something the board saw earned.
    if (store.TypeOf(saved::kProgressStart) != PreferenceStore::KeyType::String)
        store.WriteString(saved::kProgressStart, ProgressSnapshotText(store, playerKeys));
    // The store holds the next number to give out: a stored 5 is returned as 5 and becomes 6. Zero
    // or a negative value counts as 1, the least number ParseProgressEvent accepts.
    int number = std::max(1, store.ReadInt(saved::kProgressNumber));
    // At the ceiling the counter stands still and the same number is returned each time, because
    // an event with a larger one would not parse.
    if (std::uint64_t(number) >= kMostProgressNumber)
        number = int(kMostProgressNumber);
    else
        store.WriteInt(saved::kProgressNumber, number + 1);
    return std::uint64_t(number);
}

// The seed hangs on the stored id as well as the number, so the same number gives another seed
// once the id changes.
std::uint64_t ProgressSeedOfSave(PreferenceStore& store, std::uint64_t number) {
    return ProgressSeed(store.ReadString(saved::kId), number);
}

}  // namespace dh
