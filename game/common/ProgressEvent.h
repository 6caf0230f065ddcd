#pragma once
// Everything that changes a player's progress is an event with a number: a battle fought (its
// record, the map level it was fought on and when it ended) or a case opened (which character's
// card it gave). The save keeps one counter, the next number to use; a number is taken when the
// event's draws are made (a battle's when the pre-battle screen draws the opponent, a case's when
// the case screen draws its character), so a battle that was left leaves a gap, and numbers only
// grow. Every draw that changes progress comes from ProgressSeed(id, number), a mix the
// leaderboard can make itself, so that it can replay the event and find the same progress: the
// client never chooses a seed.
//
// Text forms, one event per text, one line per field in this order:
//   battle 2                       (a battle record, rules revision 2, with three more lines)
//   number 17
//   fought 1799999999              unix seconds when the battle ended, by the game's clock
//   content 0123456789abcdef
//   seed 1234567890                ProgressSeed(id, 17)
//   level 4                        the map level's index
//   player char42_player 2
//   enemy char01_enemy 3
//   inputs 3 0 12 2+ 40 1
//   result won 2210 57 0 9
//
//   case 1
//   number 18
//   fought 1799999999              when it was opened
//   content 0123456789abcdef
//   gave char05_player             the character whose card it added
// ParseProgressEvent refuses anything out of shape, as ParseBattleRecord does.
//
// The first time a save takes a number it also keeps its progress keys as they stood
// (ProgressSnapshotText under "_progressStart"): the leaderboard takes that as the player's
// starting point and counts only what is earned after it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/common/BattleRecord.h"

namespace dh {

class PreferenceStore;

struct ProgressEvent {
    enum class Kind { Battle, Case };
    Kind kind = Kind::Battle;
    std::uint64_t number = 0;
    std::int64_t fought = 0;  // unix seconds
    // A battle: its record (whose contentVersion is the event's) and the map level's index.
    BattleRecord battle;
    int level = 0;
    // A case: the content version and the player key code of the character it gave.
    std::string contentVersion;
    std::string gave;

    // A battle that ended now (by the game's UTC clock), and a case opened now.
    static ProgressEvent BattleNow(std::uint64_t number, int level, const BattleRecord& record);
    static ProgressEvent CaseNow(std::uint64_t number, const std::string& contentVersion,
                                 const std::string& gave);

    const std::string& ContentVersion() const {
        return kind == Kind::Battle ? battle.contentVersion : contentVersion;
    }
    bool operator==(const ProgressEvent&) const = default;
};

// Bounds of a parsed event: numbers are taken one at a time from an int counter, times are
// unix seconds of this era.
inline constexpr std::uint64_t kMostProgressNumber = 2147483647;
inline constexpr std::int64_t kMostFoughtTime = 253402300799;  // the last second of year 9999

std::string ProgressEventText(const ProgressEvent& event);
// nullopt for anything that is not one whole, well-formed event.
std::optional<ProgressEvent> ParseProgressEvent(std::string_view text);

// The seed of event `number` of the player `id`: a fixed 64-bit mix of the id's bytes and the
// number, the same in every build. It is not secret (the server computes it); what it protects
// is that nobody picks it.
std::uint64_t ProgressSeed(std::string_view id, std::uint64_t number);
// The seed of the pre-battle screen's opponent draw, from the battle's seed, so that the draw
// and the battle's own stream do not start with the same numbers.
std::uint64_t OpponentSeed(std::uint64_t battleSeed);

// --- the save's progress state

// The progress of one character as the save holds it.
struct CharacterProgress {
    std::string key;  // player key code
    int cards = 0;
    int xp = 0;
    int level = 0;  // level index
    bool operator==(const CharacterProgress&) const = default;
};

// The progress keys of a save: what the leaderboard's score and its checks read.
struct ProgressSnapshot {
    int cases = 0;
    int wins = 0;
    int battles = 0;
    // In the order of the character list it was taken with; only characters with a card,
    // experience or a level are listed.
    std::vector<CharacterProgress> characters;
    bool operator==(const ProgressSnapshot&) const = default;

    // The character's entry, or nullptr when it has none (nothing earned).
    const CharacterProgress* Find(std::string_view key) const;
};

// The progress keys of `store` for the characters `playerKeys` (the catalogue's player key
// codes), read within their meaning (saved::ReadCount, ReadLevelIndex).
ProgressSnapshot TakeProgressSnapshot(PreferenceStore& store, const std::vector<std::string>& playerKeys);
// Writes the snapshot's keys into `store` (every character of `playerKeys` not listed is set to
// nothing earned).
void WriteProgressSnapshot(PreferenceStore& store, const ProgressSnapshot& snapshot,
                           const std::vector<std::string>& playerKeys);
//   progress 1
//   cases 2
//   wins 10
//   battles 14
//   char42_player 4 12 3           cards, experience, level index; one line per character
std::string ProgressSnapshotText(const ProgressSnapshot& snapshot);
std::string ProgressSnapshotText(PreferenceStore& store, const std::vector<std::string>& playerKeys);
// nullopt for a text out of shape (unknown lines, a character twice, numbers out of range).
std::optional<ProgressSnapshot> ParseProgressSnapshot(std::string_view text);

// Takes the next progress number of the save: writes the counter on, and the first time also
// the start snapshot of `playerKeys`' progress. Numbers start at 1.
std::uint64_t TakeProgressNumber(PreferenceStore& store, const std::vector<std::string>& playerKeys);
// The seed of a number just taken, with the save's own id.
std::uint64_t ProgressSeedOfSave(PreferenceStore& store, std::uint64_t number);

}  // namespace dh
