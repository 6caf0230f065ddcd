/*
 * Looks characters up by key code in two authored template lists and puts a chosen pair into the
 * scene. The lookups and the key lists skip empty entries and templates without the fighter
 * component they need. SpawnTwoCharacters builds on the lookups: it resolves both templates before
 * it creates anything, so a failed lookup leaves no lone fighter behind.
 */
#include "game/common/CharactersData.h"

#include "game/common/Fighter.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {

Object* CharactersData::FindPlayerObjectByKeyCode(const std::string& keyCode) const {
    for (Object* character : AllPlayerCharactersPrefabs) {
        PlayerFighter* fighter = character ? character->Get<PlayerFighter>() : nullptr;
        if (fighter && fighter->CharacterKeyCode == keyCode)
            return character;
    }
    return nullptr;
}

Object* CharactersData::FindEnemyObjectByKeyCode(const std::string& keyCode) const {
    for (Object* character : AllEnemyCharactersPrefabs) {
        Fighter* fighter = character ? character->Get<Fighter>() : nullptr;
        if (fighter && fighter->CharacterKeyCode == keyCode)
            return character;
    }
    return nullptr;
}

std::vector<std::string> CharactersData::PlayerKeyCodes() const {
    std::vector<std::string> keys;
    for (const Object* character : AllPlayerCharactersPrefabs) {
        // A skipped entry leaves no gap, so a key's index here equals its template's index only
        // when no earlier entry was skipped.
        if (const PlayerFighter* fighter = character ? character->Get<PlayerFighter>() : nullptr)
            keys.push_back(fighter->CharacterKeyCode);
    }
    return keys;
}

std::vector<std::string> CharactersData::EnemyKeyCodes() const {
    std::vector<std::string> keys;
    for (const Object* character : AllEnemyCharactersPrefabs) {
        if (const Fighter* fighter = character ? character->Get<Fighter>() : nullptr)
            keys.push_back(fighter->CharacterKeyCode);
    }
    return keys;
}

void CharactersData::SpawnTwoCharacters(const std::string& playerCharKeyCode,
                                        const std::string& enemyCharKeyCode) {
    Object* enemyTemplate = FindEnemyObjectByKeyCode(enemyCharKeyCode);
    Object* playerTemplate = FindPlayerObjectByKeyCode(playerCharKeyCode);
    if (!enemyTemplate || !playerTemplate) {
        // When both are missing the message names the opponent's key code, because the player's is
        // chosen only if the opponent's template was found.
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
    // Both copies exist before either starts, so the first OwnStart already runs with the other
    // fighter in the scene.
    enemy.Get<Fighter>()->OwnStart();
    player.Get<PlayerFighter>()->OwnStart();
}

}  // namespace dh
