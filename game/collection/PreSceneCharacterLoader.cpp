/*
 * Prepares both fighters of a battle while a timed change to the battle scene is already running.
 * EarlyStart turns the level's key codes into opponent templates; Start sets the change going,
 * then LoadPlayer settles the player's side and, if it has a fighter, calls LoadEnemy to draw the
 * opponent and fill the DataBox. Either one may end in BackToMap, which cancels the change and
 * sets calledOff_ so that Start adds nothing more. A character has a player key code and an enemy
 * key code, and these are converted before a lookup or comparison across the two sides.
 * OpponentPool is the one rule behind both the rolling strip and the draw.
 */
#include "game/collection/PreSceneCharacterLoader.h"

#include "game/collection/ThatLevelInfo.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/Fighter.h"
#include "game/common/LevelLoader.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "game/common/SoundManager.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"

namespace dh {

namespace {
constexpr const char* kBattleScene = "GameScene";
constexpr const char* kMapScene = "LevelMap";

// Gives null for a missing character or one without a CharacterAvatarFiller; the callers assign
// that null as the sprite.
const Picture* IconOf(const Object* character) {
    const CharacterAvatarFiller* avatar = character ? character->Get<CharacterAvatarFiller>() : nullptr;
    return avatar ? avatar->CharacterIconSprite : nullptr;
}

// Reads the key from the template itself, whereas saved::EnemyKeyOf converts a key code. A null
// template or one without a Fighter gives "".
std::string EnemyKeyOf(const Object* enemyTemplate) {
    const Fighter* enemy = enemyTemplate ? enemyTemplate->Get<Fighter>() : nullptr;
    return enemy ? enemy->CharacterKeyCode : std::string();
}

// The list must not be empty, since there would be no element to index; RollStrip tests for that
// before each call. A list of three is indexed with 0, 1 or 2.
template <class T>
T* Pick(const std::vector<T*>& list) {
    return list[std::size_t(Random::Range(0, int(list.size())))];
}
}  // namespace

void PreSceneCharacterLoader::EarlyStart() {
    Scene& scene = *GetScene();
    CData = scene.Find<CharactersData>(true);
    AllEnemyCharactersPrefabs.clear();
    LevelToPreSceneDataBox* level = scene.Find<LevelToPreSceneDataBox>(true);
    if (!CData || !level)
        return;
    // Each code is converted to its enemy form for the lookup, and one without a template is
    // logged and dropped, so the list can be shorter than the level's. A code listed twice stays
    // twice and so counts double in the draw.
    for (const std::string& keyCode : level->EnemyCharacterKeyCode) {
        Object* enemy = CData->FindEnemyObjectByKeyCode(saved::EnemyKeyOf(keyCode));
        if (!enemy) {
            Log::Write("PreSceneCharacterLoader: no opponent template for " + keyCode);
            continue;
        }
        AllEnemyCharactersPrefabs.push_back(enemy);
        Log::Write(EnemyKeyOf(enemy));
    }
}

// The change of scene is requested before the fighters are loaded because BackToMap works by
// stopping what is already running. Requested after LoadPlayer, it would still go ahead on a
// screen that had just been called off.
void PreSceneCharacterLoader::Start() {
    Scene& scene = *GetScene();
    if (SoundManager* sounds = scene.Find<SoundManager>(true))
        sounds->PlayRollSFX();
    if (LevelLoader* loader = scene.Find<LevelLoader>(true))
        loader->LoadSceneWithOwnTime(kBattleScene, GameSceneDelay);
    else
        StartSequence(LoadGameSceneWithoutLoader());
    LoadPlayer();
    // BackToMap has already stopped this component's sequences by now, so one started afterwards
    // would escape it.
    if (!calledOff_)
        StartSequence(WaitToPlaySucces());
}

void PreSceneCharacterLoader::LoadPlayer() {
    std::string selected = Runtime::Current().Prefs().ReadString(saved::kMyPlayer);
    MainPlayerObject = CData ? CData->FindPlayerObjectByKeyCode(selected) : nullptr;
    if (!MainPlayerObject && CData) {
        Log::Write("PreSceneCharacterLoader: the selected character '" + selected +
                   "' does not exist; taking " + saved::kStartingCharacter);
        MainPlayerObject = CData->FindPlayerObjectByKeyCode(saved::kStartingCharacter);
    }
    const PlayerFighter* fighter = MainPlayerObject ? MainPlayerObject->Get<PlayerFighter>() : nullptr;
    // Catches three cases: no CharactersData, neither the selected nor the starting character
    // found, and a template without a PlayerFighter.
    if (!fighter) {
        BackToMap("there is no player character to fight with");
        return;
    }
    if (MainPlayerIcon)
        MainPlayerIcon->sprite = IconOf(MainPlayerObject);
    // Writes the key of the fighter actually found, not the stored selection, so after a fallback
    // the battle gets the starting character.
    if (DataBox* box = GetScene()->Find<DataBox>(true))
        box->PlayerCharacterKeyCode = fighter->CharacterKeyCode;
    // Comes last because LoadEnemy reads the player's key through MainPlayerObject and its
    // PlayerFighter.
    LoadEnemy();
}

// With a level of A, B and C where only B is unopened, the pool is just B; with all three opened
// and A the player's own, it is B and C. The pool keeps the order of its source list, and
// DrawOpponent picks by index, so reordering a list changes which opponent a given seed yields.
std::vector<std::string> PreSceneCharacterLoader::OpponentPool(PreferenceStore& store,
                                                               const std::vector<std::string>& levelEnemies,
                                                               const std::vector<std::string>& allEnemies,
                                                               const std::string& playerKey) {
    std::vector<std::string> pool;
    for (const std::string& enemy : levelEnemies) {
        // Card counts are stored under the player key code, hence the conversion.
        if (!ThatLevelInfo::IsOpened(saved::ReadCardCount(store, saved::PlayerKeyOf(enemy))))
            pool.push_back(enemy);
    }
    // The test at the top of each turn ends the loop once a list has given someone, so allEnemies
    // counts only when the level gives no one. Passing it empty asks about the level alone, as
    // LoadEnemy does for its log message.
    for (const std::vector<std::string>* from : {&levelEnemies, &allEnemies}) {
        if (!pool.empty())
            break;
        // Everyone of the level is opened: any of them but the player's own will do; a level that
        // gives no one else, any other character of the game.
        for (const std::string& enemy : *from) {
            if (saved::PlayerKeyOf(enemy) != playerKey)
                pool.push_back(enemy);
        }
    }
    return pool;
}

// Makes one draw from the generator, or none when the pool is empty. The same generator state,
// card counts and lists therefore give the same opponent.
std::string PreSceneCharacterLoader::DrawOpponent(RandomGenerator& draws, PreferenceStore& store,
                                                  const std::vector<std::string>& levelEnemies,
                                                  const std::vector<std::string>& allEnemies,
                                                  const std::string& playerKey) {
    std::vector<std::string> pool = OpponentPool(store, levelEnemies, allEnemies, playerKey);
    if (pool.empty())
        return {};
    return pool[std::size_t(draws.Range(0, int(pool.size())))];
}

void PreSceneCharacterLoader::LoadEnemy() {
    if (!CData || !MainPlayerObject)
        return;
    PreferenceStore& prefs = Runtime::Current().Prefs();
    std::vector<std::string> levelEnemies;
    // Key codes are read back from the templates, so opponents dropped in EarlyStart stay out of
    // the pool.
    for (const Object* enemy : AllEnemyCharactersPrefabs)
        levelEnemies.push_back(EnemyKeyOf(enemy));
    const std::string playerKey = MainPlayerObject->Get<PlayerFighter>()->CharacterKeyCode;
    const std::vector<std::string> allEnemies = CData->EnemyKeyCodes();
    std::vector<Object*> shown;
    for (const std::string& key : OpponentPool(prefs, levelEnemies, allEnemies, playerKey)) {
        if (Object* enemy = CData->FindEnemyObjectByKeyCode(key))
            shown.push_back(enemy);
    }
    // Tested before the progress number is taken, so a screen that goes back to the map uses up no
    // number.
    if (shown.empty()) {
        BackToMap("there is no opponent to draw");
        return;
    }
    if (OpponentPool(prefs, levelEnemies, {}, playerKey).empty())
        Log::Write(
            "PreSceneCharacterLoader: the level holds no opponent but the player's own character; "
            "drawing from every character");
    // The battle's number is taken now, as its opponent is drawn from the number's seed.
    const std::uint64_t number = TakeProgressNumber(prefs, CData->PlayerKeyCodes());
    const std::uint64_t seed = ProgressSeedOfSave(prefs, number);
    // The opponent's generator starts from OpponentSeed(seed), while the DataBox below receives
    // the plain seed.
    RandomGenerator draws(OpponentSeed(seed));
    const std::string chosen = DrawOpponent(draws, prefs, levelEnemies, allEnemies, playerKey);
    Object* chosenTemplate = CData->FindEnemyObjectByKeyCode(chosen);
    // RollStrip fills child 0 as well, so the chosen icon has to be set after it or a random one
    // would replace the choice.
    RollStrip(shown);
    SetStripIcon(0, chosenTemplate);
    MainEnemyObject = chosenTemplate;
    // Opponent, number and seed belong together: the opponent was drawn from this seed, and the
    // seed comes from this number.
    if (DataBox* box = GetScene()->Find<DataBox>(true)) {
        box->EnemyCharacterKeyCode = chosen;
        box->ProgressNumber = number;
        box->BattleSeed = seed;
    }
}

// Each child gets an independent pick, so icons repeat when the strip is longer than the pool. A
// missing parent counts as a strip of no children.
void PreSceneCharacterLoader::RollStrip(const std::vector<Object*>& pool) {
    int stripCount = EnemyAllIconParent ? EnemyAllIconParent->ChildCount() : 0;
    for (int child = 0; child < stripCount && !pool.empty(); ++child)
        SetStripIcon(child, Pick(pool));
}

// A child past the end of the strip is ignored, which lets LoadEnemy set child 0 without checking
// that the strip has any.
void PreSceneCharacterLoader::SetStripIcon(int child, const Object* enemyTemplate) const {
    if (!EnemyAllIconParent || child >= EnemyAllIconParent->ChildCount())
        return;
    if (Image* image = EnemyAllIconParent->Child(child)->Get<Image>())
        image->sprite = IconOf(enemyTemplate);
}

void PreSceneCharacterLoader::BackToMap(const std::string& why) {
    calledOff_ = true;
    Log::Write("PreSceneCharacterLoader: " + why + "; back to the level map");
    StopAllSequences();
    // The loader's sequences are separate from this component's, so they are stopped here as well.
    // That happens before the map is requested, so that it cannot cut off the map's own load.
    if (LevelLoader* loader = GetScene()->Find<LevelLoader>(true)) {
        loader->StopAllSequences();
        loader->LoadScene(kMapScene);
    } else {
        Runtime::Current().Scenes().LoadScene(kMapScene);
    }
}

// Plays 2.85 seconds in, which is 1.25 seconds before the change of scene at 4.1.
Sequence PreSceneCharacterLoader::WaitToPlaySucces() {
    co_await WaitSeconds(RollSuccessDelay);
    if (SoundManager* sounds = GetScene()->Find<SoundManager>(true))
        sounds->PlayRollSuccessSFX();
}

// Stands in for the loader's timed load. As a sequence of this component, it ends with BackToMap's
// StopAllSequences.
Sequence PreSceneCharacterLoader::LoadGameSceneWithoutLoader() {
    co_await WaitSeconds(GameSceneDelay);
    Runtime::Current().Scenes().LoadScene(kBattleScene);
}

// Only the two widget references are remapped; the template pointers and CData are filled in by
// EarlyStart and Start.
void PreSceneCharacterLoader::RemapReferences(const ReferenceMap& map) {
    map.Remap(EnemyAllIconParent);
    map.Remap(MainPlayerIcon);
}

}  // namespace dh
