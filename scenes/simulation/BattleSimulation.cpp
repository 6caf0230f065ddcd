/*
 * Opens the real battle scene with chosen fighters and drives it frame by frame at the fixed step.
 * Both drivers go through OpenBattle: Play puts a BattlePilot into the scene, while
 * TapThroughBattle presses the buttons in turn from outside. FightProgressBattle works out the
 * seed and the opponent from the save and then leaves the fight to TapThroughBattle. Pointers into
 * the scene hold only until another scene is opened, which is why the number of openings is
 * watched.
 */
#include "scenes/simulation/BattleSimulation.h"

#include <algorithm>

#include "game/autoplay/BattlePilot.h"
#include "game/battle/AttackButton.h"
#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/collection/PreSceneCharacterLoader.h"
#include "game/common/DataBox.h"
#include "game/common/Fighter.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "scenes/GameScene.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"

namespace dh {

namespace {
constexpr const char* kSetupScene = "BattleSimulationSetup";
}  // namespace

// May be called repeatedly on one runtime: a scene is registered only when its name is not found
// yet, and every call opens the set-up scene anew before the battle.
Scene* OpenBattle(Runtime& runtime, const BattleStart& start) {
    SceneManager& scenes = runtime.Scenes();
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
    scenes.OpenNow(kSetupScene);
    Scene& setup = *scenes.ActiveScene();
    DataBox* box = setup.Find<DataBox>();
    LevelToPreSceneDataBox* level = setup.Find<LevelToPreSceneDataBox>();
    if (!box || !level)
        return nullptr;
    // Everything is written before GameScene opens, because the battle is set up from the boxes as
    // it opens. A start without a seed or progress number passes the empty optional on.
    box->PlayerCharacterKeyCode = start.playerKey;
    box->EnemyCharacterKeyCode = start.enemyKey;
    box->BattleSeed = start.seed;
    box->ProgressNumber = start.progressNumber;
    level->EnemyMultiCoefLevel = start.strength;
    level->LevelIndex = start.levelIndex;

    // A battle that started adds exactly one opening, say from 7 to 8. If it sent itself back to
    // the menu the count would be 9, and the active scene would no longer be the battle.
    const std::uint64_t opening = scenes.Openings();
    scenes.OpenNow("GameScene");
    Scene* battle = scenes.ActiveScene();
    // A missing fighter sends the battle back to the menu at once.
    if (!battle || scenes.Openings() != opening + 1 || !battle->Find<PlayerController>() ||
        !battle->Find<EnemyController>())
        return nullptr;
    return battle;
}

BattleRecord TapThroughBattle(Runtime& runtime, const BattleStart& start, int tapEvery) {
    Scene* battle = OpenBattle(runtime, start);
    BattleRecorder* recorder = battle ? battle->Find<BattleRecorder>(true) : nullptr;
    // A tapEvery of zero would divide by zero below, so it yields an empty record just as a battle
    // that did not start does.
    if (!recorder || tapEvery <= 0)
        return {};
    std::vector<AttackButton*> buttons = battle->FindAll<AttackButton>(true);
    // At most 18000 frames. A fight still undecided by then is returned as it stands, with its
    // outcome Unfinished.
    for (int frame = 0; frame < 60 * 300 && !buttons.empty(); ++frame) {
        if (recorder->Record().result.outcome != BattleResult::Outcome::Unfinished)
            break;
        // With tapEvery 10 and three buttons, frames 0, 10 and 20 press buttons 0, 1 and 2, and
        // frame 30 starts again at button 0.
        if (frame % tapEvery == 0) {
            if (Button* button =
                    buttons[std::size_t(frame / tapEvery) % buttons.size()]->GetObject().Get<Button>())
                button->Press();
        }
        runtime.Frame(kBattleStep);
    }
    return recorder->Record();
}

// Keeps the order of the level's characters and leaves out those whose enemy key is not in the
// catalogue. The order is part of what is handed to the opponent's draw.
std::vector<std::string> LevelOpponents(const LevelDefinition& level,
                                        const std::vector<std::string>& enemies) {
    std::vector<std::string> opponents;
    for (const std::string& key : level.characters) {
        std::string enemy = saved::EnemyKeyOf(key);
        if (std::find(enemies.begin(), enemies.end(), enemy) != enemies.end())
            opponents.push_back(std::move(enemy));
    }
    return opponents;
}

BattleRecord FightProgressBattle(Runtime& runtime, const std::string& playerKey, std::uint64_t number,
                                 int levelIndex, int tapEvery) {
    const std::vector<LevelDefinition>& levels = LevelsContent::Get().Levels();
    if (levelIndex < 0 || std::size_t(levelIndex) >= levels.size())
        return {};
    const LevelDefinition& level = levels[std::size_t(levelIndex)];
    std::vector<std::string> enemies;
    for (const Object* enemy : GameContent::Get().EnemyTemplates())
        enemies.push_back(enemy->Get<Fighter>()->CharacterKeyCode);
    const std::vector<std::string> levelEnemies = LevelOpponents(level, enemies);
    PreferenceStore& store = runtime.Prefs();
    const std::uint64_t seed = ProgressSeedOfSave(store, number);
    // The opponent comes from a generator of its own, seeded from the battle's seed.
    // ProgressReplay::Apply repeats this draw with the same kinds of arguments, so the two have to
    // change together or its check will refuse honest battles.
    RandomGenerator draws(OpponentSeed(seed));
    std::string opponent =
        PreSceneCharacterLoader::DrawOpponent(draws, store, levelEnemies, enemies, playerKey);
    return TapThroughBattle(runtime, {playerKey, opponent, level.strength, seed, number, levelIndex},
                            tapEvery);
}

BattleOutcome BattleSimulation::Play(const std::string& playerKey, const std::string& enemyKey,
                                     int strength) {
    BattleOutcome outcome;
    Scene* opened = OpenBattle(runtime_, {playerKey, enemyKey, strength, std::nullopt});
    if (!opened)
        return outcome;
    Scene& battle = *opened;
    SceneManager& scenes = runtime_.Scenes();
    PlayerController* pc = battle.Find<PlayerController>();
    EnemyController* ec = battle.Find<EnemyController>();
    BattleRecorder* recorder = battle.Find<BattleRecorder>(true);
    BattlePilot& pilot = battle.NewObject("BattlePilot").Add<BattlePilot>();
    pilot.ReactionTime = reactionTime;
    pilot.Masher = masher;
    pilot.Human = human;

    const std::uint64_t opening = scenes.Openings();
    const double start = runtime_.Clock().Now();
    while (runtime_.Clock().Now() - start < maxSeconds) {
        // Read before each frame, because the pilot no longer exists if the frame leaves the
        // scene.
        outcome.presses = pilot.Presses();
        // Only the enemy's health decides the winner, so a frame in which both sides fall counts
        // as a win for the player.
        if (pc->PlayerHealth <= 0 || ec->PlayerHealth <= 0) {
            outcome.finished = true;
            outcome.playerWon = ec->PlayerHealth <= 0;
            break;
        }
        runtime_.Frame(kBattleStep);
        // Leaving the scene ends the run; the fighters and the pilot are gone with it.
        if (scenes.Openings() != opening)
            break;
    }
    outcome.seconds = runtime_.Clock().Now() - start;
    // The recorder belongs to the battle scene, so its record may be read only while no other
    // scene has been opened; otherwise outcome.record stays empty.
    if (scenes.Openings() == opening && recorder)
        outcome.record = recorder->Record();
    return outcome;
}

}  // namespace dh
