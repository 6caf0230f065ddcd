#pragma once
// Plays the real battle scene as a sensible player would (the game's BattlePilot: heal below 40 %
// health when the heal is ready and affordable, a ready and affordable skill, else the weapon
// whenever it is ready). Used to check the balance of the content and to play whole battles.
#include <string>

namespace dh {
class Runtime;
}

namespace dh::test {

struct BattleResult {
    bool playerWon = false;
    bool finished = false;
    double seconds = 0;
};

// Registers "GameScene" in the runtime's build list if it is not there yet.
void RegisterBattleScene(Runtime& rt);
// Opens "GameScene" with the given fighters (written into the surviving DataBox) and the level
// strength, plays it to the end at 1/60 s frames (at most `maxSeconds`) and returns the result.
BattleResult PlaySensibleBattle(Runtime& rt, const std::string& playerKey, const std::string& enemyKey,
                                int strength = 0, double maxSeconds = 300);

}  // namespace dh::test
