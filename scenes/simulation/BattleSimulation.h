#pragma once
// Plays one battle of the real battle scene headless at the fixed step, with a BattlePilot on the
// player's side, as the pre-battle screen would have set it up: the player's character, the
// opponent and the level's strength go into the hand-over boxes before the scene opens. The
// balance report, the benchmarks and the balance tests fight this way.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/common/BattleRecord.h"

namespace dh {

class Runtime;
class Scene;
struct LevelDefinition;

// Opens the battle scene as the pre-battle screen would have set it up: the player's character,
// the opponent, the level's strength and (when given) the battle's seed go into the hand-over
// boxes first. Registers the battle scene and a small set-up scene with the runtime if it has
// not. nullptr when the battle did not start (a key code without a template). A battle given a
// progress number (as the pre-battle screen gives one) keeps its progress event in the save.
struct BattleStart {
    std::string playerKey;
    std::string enemyKey;
    int strength = 0;
    std::optional<std::uint64_t> seed;
    std::optional<std::uint64_t> progressNumber;
    int levelIndex = 0;
};
Scene* OpenBattle(Runtime& runtime, const BattleStart& start);
// Fights the battle by tapping the action buttons in turn between frames, one tap every
// `tapEvery` frames, as a person's taps (and the driver's clicks) arrive, refused ones included;
// returns its record once a side has died (or after five minutes of game time).
BattleRecord TapThroughBattle(Runtime& runtime, const BattleStart& start, int tapEvery);
// The opponent key codes of a map level's characters, those of `enemies` (the catalogue's
// opponent templates), as the pre-battle screen lists them.
std::vector<std::string> LevelOpponents(const LevelDefinition& level,
                                        const std::vector<std::string>& enemies);
// The battle of progress number `number` (taken from the save already) on map level
// `levelIndex`, set up as the pre-battle screen sets it up: the seed of the save's id and the
// number, the opponent drawn from it over the store's progress; then tapped through as above.
// The battle keeps its progress event in the store's queue.
BattleRecord FightProgressBattle(Runtime& runtime, const std::string& playerKey, std::uint64_t number,
                                 int levelIndex, int tapEvery);

struct BattleOutcome {
    bool finished = false;  // one side died within the time limit
    bool playerWon = false;
    double seconds = 0;   // game time from the scene's start to the death
    int presses = 0;      // buttons the pilot pressed
    BattleRecord record;  // as the battle recorded itself
};

class BattleSimulation {
public:
    // Registers the battle scene (and a small set-up scene) with the runtime if it has not.
    explicit BattleSimulation(Runtime& runtime) : runtime_(runtime) {}

    // Seconds the pilot waits between presses (0: as soon as a button is ready).
    float reactionTime = 0.0f;
    // Presses every ready button instead of playing sensibly (see BattlePilot::Masher).
    bool masher = false;
    // Plays as a person new to the game instead (see BattlePilot::Human); reactionTime is unused.
    bool human = false;
    double maxSeconds = 600;

    BattleOutcome Play(const std::string& playerKey, const std::string& enemyKey, int strength);

private:
    Runtime& runtime_;
};

}  // namespace dh
