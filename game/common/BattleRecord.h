#pragma once
// The record of one battle: what it was fought with, every press of an action button with the
// frame it came in, and what the game computed. With the same content, a replay of the record
// (the seed and the presses through the same battle rules) gives the same result, which is how a
// result can be checked by someone who does not trust the machine that fought it.
//
// Its text form is one line per field, in this order:
//   battle 1
//   content 0123456789abcdef       the content version (BattleContentVersion)
//   seed 1234567890                the battle's random stream
//   player char42_player 2         the player's character and its level index
//   enemy char01_enemy 3           the opponent and the map level's strength
//   inputs 3 0 12 2+ 40 1          how many presses, then each press: frame, button, "+" after
//                                  the frame's sequences had run
//   result won 2210 57 0 9         won/lost/unfinished, frames, both healths, the award
// Whatever reads a record from outside checks it with ParseBattleRecord, which refuses anything
// out of shape rather than guessing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dh {

// The action buttons of the battle, numbered as they are in the battle's hierarchy.
namespace battle_buttons {
inline constexpr int kAttack = 0;
inline constexpr int kHeal = 1;
inline constexpr int kFirstSkill = 2;
inline constexpr int kCount = 5;
}  // namespace battle_buttons

struct BattleInput {
    std::uint32_t frame = 0;  // battle frames completed before it (the first frame is 1)
    int button = 0;           // battle_buttons
    // True for a press that came after the frame's sequences had run (a tap between frames);
    // false for one made during the frame's updates (the pilot's).
    bool afterSequences = false;
    bool operator==(const BattleInput&) const = default;
};

struct BattleResult {
    enum class Outcome { Unfinished, Won, Lost };
    Outcome outcome = Outcome::Unfinished;
    std::uint32_t frames = 0;  // battle frames until the death
    int playerHealth = 0;
    int enemyHealth = 0;
    int award = 0;  // experience the player's character gained
    bool operator==(const BattleResult&) const = default;
};

struct BattleRecord {
    std::string contentVersion;
    std::uint64_t seed = 0;
    std::string playerKey;
    int playerLevel = 0;
    std::string enemyKey;
    int strength = 0;
    std::vector<BattleInput> inputs;
    BattleResult result;
    bool operator==(const BattleRecord&) const = default;
};

// Bounds a parsed record must keep: a battle is over in minutes, not hours.
inline constexpr std::size_t kMostBattleInputs = 20000;
inline constexpr std::uint32_t kMostBattleFrames = 60 * 60 * 30;

std::string BattleRecordText(const BattleRecord& record);
// nullopt for anything that is not a whole, well-formed record (unknown lines, key codes
// outside [a-z0-9_], presses out of order or past the result's frames, numbers out of range).
std::optional<BattleRecord> ParseBattleRecord(std::string_view text);
const char* OutcomeName(BattleResult::Outcome outcome);

// FNV-1a over the bytes fed to it: the content version is this over the battle-deciding values.
class ContentHasher {
public:
    void Add(std::string_view text);
    void Add(std::int64_t value);
    // By its bits, so that two values that print alike but differ still tell apart.
    void Add(float value);
    std::string Hex() const;

private:
    void Byte(unsigned char b);
    std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace dh
