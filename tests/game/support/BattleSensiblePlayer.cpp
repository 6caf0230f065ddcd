/*
 * Plays one whole battle in the game's own scene by registering that scene when needed, handing
 * the runtime to a BattleSimulation and copying its outcome into the tests' result type.
 */
#include "game/support/BattleSensiblePlayer.h"

#include "platform/core/Runtime.h"
#include "scenes/GameScene.h"
#include "scenes/simulation/BattleSimulation.h"

namespace dh::test {

void RegisterBattleScene(Runtime& rt) {
    // A second battle on the same runtime finds the scene listed and skips registering it.
    if (rt.Scenes().IndexOf("GameScene") >= 0)
        return;
    rt.Scenes().Register("GameScene", BuildGameScene);
}

BattleResult PlaySensibleBattle(Runtime& rt, const std::string& playerKey, const std::string& enemyKey,
                                int strength, double maxSeconds) {
    RegisterBattleScene(rt);
    // The game's own pilot, pressing as soon as a button is ready.
    BattleSimulation simulation(rt);
    simulation.maxSeconds = maxSeconds;
    BattleOutcome outcome = simulation.Play(playerKey, enemyKey, strength);
    return {outcome.playerWon, outcome.finished, outcome.seconds};
}

}  // namespace dh::test
