#include "game/collection/PreSceneCharacterLoader.h"

#include "game/collection/ThatLevelInfo.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/Fighter.h"
#include "game/common/LevelLoader.h"
#include "game/common/LevelToPreSceneDataBox.h"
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

const Picture* IconOf(const Object* character) {
    const CharacterAvatarFiller* avatar = character ? character->Get<CharacterAvatarFiller>() : nullptr;
    return avatar ? avatar->CharacterIconSprite : nullptr;
}

std::string EnemyKeyOf(const Object* enemyTemplate) {
    const Fighter* enemy = enemyTemplate ? enemyTemplate->Get<Fighter>() : nullptr;
    return enemy ? enemy->CharacterKeyCode : std::string();
}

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

void PreSceneCharacterLoader::Start() {
    Scene& scene = *GetScene();
    if (SoundManager* sounds = scene.Find<SoundManager>(true))
        sounds->PlayRollSFX();
    if (LevelLoader* loader = scene.Find<LevelLoader>(true))
        loader->LoadSceneWithOwnTime(kBattleScene, GameSceneDelay);
    else
        StartSequence(LoadGameSceneWithoutLoader());
    LoadPlayer();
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
    if (!fighter) {
        BackToMap("there is no player character to fight with");
        return;
    }
    if (MainPlayerIcon)
        MainPlayerIcon->sprite = IconOf(MainPlayerObject);
    if (DataBox* box = GetScene()->Find<DataBox>(true))
        box->PlayerCharacterKeyCode = fighter->CharacterKeyCode;
    LoadEnemy();
}

void PreSceneCharacterLoader::LoadEnemy() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    std::vector<Object*> candidates;
    for (Object* enemy : AllEnemyCharactersPrefabs) {
        if (!ThatLevelInfo::IsOpened(saved::ReadCardCount(prefs, saved::PlayerKeyOf(EnemyKeyOf(enemy)))))
            candidates.push_back(enemy);
    }
    int stripCount = EnemyAllIconParent ? EnemyAllIconParent->ChildCount() : 0;
    for (int child = 0; child < stripCount && !candidates.empty(); ++child)
        SetStripIcon(child, Pick(candidates));
    if (!candidates.empty()) {
        Object* chosen = Pick(candidates);
        SetStripIcon(0, chosen);
        ChooseEnemy(chosen);
        return;
    }
    LoadRandomEnemy();
}

void PreSceneCharacterLoader::LoadRandomEnemy() {
    std::vector<Object*> pool = AllEnemyCharactersPrefabs;
    std::vector<Object*> others;
    for (Object* enemy : pool) {
        if (!IsPlayersOwn(enemy))
            others.push_back(enemy);
    }
    if (others.empty()) {
        // The level gives no one to fight but the player's own character (or no one at all):
        // any other character of the game will do.
        for (Object* enemy : CData ? CData->AllEnemyCharactersPrefabs : std::vector<Object*>()) {
            if (enemy && enemy->Get<Fighter>() && !IsPlayersOwn(enemy))
                others.push_back(enemy);
        }
        if (others.empty()) {
            BackToMap("there is no opponent to draw");
            return;
        }
        Log::Write(
            "PreSceneCharacterLoader: the level holds no opponent but the player's own character; "
            "drawing from every character");
        pool = others;
    }
    int stripCount = EnemyAllIconParent ? EnemyAllIconParent->ChildCount() : 0;
    for (int draw = 0;; ++draw) {
        for (int child = 0; child < stripCount; ++child)
            SetStripIcon(child, Pick(pool));
        // The redraws end by themselves almost surely; after many, draw among the others only.
        Object* chosen = draw < MaxRandomEnemyDraws ? Pick(pool) : Pick(others);
        Log::Write(EnemyKeyOf(chosen));
        SetStripIcon(0, chosen);
        if (!IsPlayersOwn(chosen)) {
            ChooseEnemy(chosen);
            return;
        }
    }
}

bool PreSceneCharacterLoader::IsPlayersOwn(const Object* enemyTemplate) const {
    const Picture* playerIcon =
        MainPlayerIcon && MainPlayerIcon->sprite ? MainPlayerIcon->sprite : IconOf(MainPlayerObject);
    const Picture* enemyIcon = IconOf(enemyTemplate);
    if (playerIcon && enemyIcon)
        return playerIcon->name == enemyIcon->name;
    const PlayerFighter* fighter = MainPlayerObject ? MainPlayerObject->Get<PlayerFighter>() : nullptr;
    return fighter && saved::PlayerKeyOf(EnemyKeyOf(enemyTemplate)) == fighter->CharacterKeyCode;
}

void PreSceneCharacterLoader::SetStripIcon(int child, const Object* enemyTemplate) const {
    if (!EnemyAllIconParent || child >= EnemyAllIconParent->ChildCount())
        return;
    if (Image* image = EnemyAllIconParent->Child(child)->Get<Image>())
        image->sprite = IconOf(enemyTemplate);
}

void PreSceneCharacterLoader::ChooseEnemy(Object* enemyTemplate) {
    MainEnemyObject = enemyTemplate;
    if (DataBox* box = GetScene()->Find<DataBox>(true))
        box->EnemyCharacterKeyCode = EnemyKeyOf(enemyTemplate);
}

void PreSceneCharacterLoader::BackToMap(const std::string& why) {
    calledOff_ = true;
    Log::Write("PreSceneCharacterLoader: " + why + "; back to the level map");
    StopAllSequences();
    if (LevelLoader* loader = GetScene()->Find<LevelLoader>(true)) {
        loader->StopAllSequences();
        loader->LoadScene(kMapScene);
    } else {
        Runtime::Current().Scenes().LoadScene(kMapScene);
    }
}

Sequence PreSceneCharacterLoader::WaitToPlaySucces() {
    co_await WaitSeconds(RollSuccessDelay);
    if (SoundManager* sounds = GetScene()->Find<SoundManager>(true))
        sounds->PlayRollSuccessSFX();
}

Sequence PreSceneCharacterLoader::LoadGameSceneWithoutLoader() {
    co_await WaitSeconds(GameSceneDelay);
    Runtime::Current().Scenes().LoadScene(kBattleScene);
}

void PreSceneCharacterLoader::RemapReferences(const ReferenceMap& map) {
    map.Remap(EnemyAllIconParent);
    map.Remap(MainPlayerIcon);
}

}  // namespace dh
