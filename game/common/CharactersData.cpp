#include "game/common/CharactersData.h"

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {

Object* CharactersData::FindPlayerObjectByKeyCode(const std::string& keyCode) const {
    for (Object* character : AllPlayerCharactersPrefabs) {
        PlayerController* fighter = character ? character->Get<PlayerController>() : nullptr;
        if (fighter && fighter->CharacterKeyCode == keyCode)
            return character;
    }
    return nullptr;
}

Object* CharactersData::FindEnemyObjectByKeyCode(const std::string& keyCode) const {
    for (Object* character : AllEnemyCharactersPrefabs) {
        EnemyController* fighter = character ? character->Get<EnemyController>() : nullptr;
        if (fighter && fighter->CharacterKeyCode == keyCode)
            return character;
    }
    return nullptr;
}

void CharactersData::SpawnTwoCharacters(const std::string& playerCharKeyCode,
                                        const std::string& enemyCharKeyCode) {
    Object* enemyTemplate = FindEnemyObjectByKeyCode(enemyCharKeyCode);
    Object* playerTemplate = FindPlayerObjectByKeyCode(playerCharKeyCode);
    if (!enemyTemplate || !playerTemplate) {
        Log::Write("Battle cannot start: no character template for '" +
                   (enemyTemplate ? playerCharKeyCode : enemyCharKeyCode) + "'");
        SceneManager& scenes = Runtime::Current().Scenes();
        if (scenes.IndexOf("MainMenu") >= 0)
            scenes.LoadScene("MainMenu");
        return;
    }
    Scene& scene = *GetScene();
    Object& enemy = scene.Create(*enemyTemplate);
    Object& player = scene.Create(*playerTemplate);
    enemy.Get<EnemyController>()->OwnStart();
    player.Get<PlayerController>()->OwnStart();
}

}  // namespace dh
