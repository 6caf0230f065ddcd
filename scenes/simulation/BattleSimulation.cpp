#include "scenes/simulation/BattleSimulation.h"

#include "game/autoplay/BattlePilot.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "scenes/GameScene.h"

namespace dh {

namespace {
constexpr const char* kSetupScene = "BattleSimulationSetup";
constexpr double kStep = 1.0 / 60.0;
}  // namespace

BattleSimulation::BattleSimulation(Runtime& runtime) : runtime_(runtime) {
    SceneManager& scenes = runtime_.Scenes();
    if (scenes.IndexOf("GameScene") < 0)
        scenes.Register("GameScene", BuildGameScene);
    if (scenes.IndexOf(kSetupScene) < 0) {
        // The boxes live on a set-up scene and are kept across the switch, as the map's and the
        // pre-battle screen's are; the battle scene's own copies then step aside.
        scenes.Register(kSetupScene, [](Scene& s) {
            s.NewObject("DataBox").Add<DataBox>();
            s.NewObject("LevelToPreSceneDataBox").Add<LevelToPreSceneDataBox>();
        });
    }
}

BattleOutcome BattleSimulation::Play(const std::string& playerKey, const std::string& enemyKey,
                                     int strength) {
    SceneManager& scenes = runtime_.Scenes();
    scenes.OpenNow(kSetupScene);
    Scene& setup = *scenes.ActiveScene();
    DataBox* box = setup.Find<DataBox>();
    LevelToPreSceneDataBox* level = setup.Find<LevelToPreSceneDataBox>();
    BattleOutcome outcome;
    if (!box || !level)
        return outcome;
    box->PlayerCharacterKeyCode = playerKey;
    box->EnemyCharacterKeyCode = enemyKey;
    level->EnemyMultiCoefLevel = strength;

    scenes.OpenNow("GameScene");
    Scene& battle = *scenes.ActiveScene();
    PlayerController* pc = battle.Find<PlayerController>();
    EnemyController* ec = battle.Find<EnemyController>();
    if (!pc || !ec)
        return outcome;
    BattlePilot& pilot = battle.NewObject("BattlePilot").Add<BattlePilot>();
    pilot.ReactionTime = reactionTime;
    pilot.Masher = masher;
    pilot.Human = human;

    const std::uint64_t opening = scenes.Openings();
    const double start = runtime_.Clock().Now();
    while (runtime_.Clock().Now() - start < maxSeconds) {
        outcome.presses = pilot.Presses();
        if (pc->PlayerHealth <= 0 || ec->PlayerHealth <= 0) {
            outcome.finished = true;
            outcome.playerWon = ec->PlayerHealth <= 0;
            break;
        }
        runtime_.Frame(kStep);
        // Leaving the scene (a missing fighter sends the battle back to the menu) ends the run;
        // the fighters and the pilot are gone with it.
        if (scenes.Openings() != opening)
            break;
    }
    outcome.seconds = runtime_.Clock().Now() - start;
    return outcome;
}

}  // namespace dh
