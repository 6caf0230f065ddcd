#pragma once
// The game's catalogue of characters: the player and opponent templates of every character.
// Every screen that shows, counts or looks up characters holds one; the position of a template
// in the player list is that character's avatar number, so that list only ever grows at its end.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class CharactersData : public Component {
public:
    // Opponent templates, each with a Fighter (in a battle, its EnemyController).
    std::vector<Object*> AllEnemyCharactersPrefabs;
    // Player templates, each with a PlayerFighter (in a battle, its PlayerController).
    std::vector<Object*> AllPlayerCharactersPrefabs;

    // The first template whose key code is exactly `keyCode`, or nullptr.
    Object* FindPlayerObjectByKeyCode(const std::string& keyCode) const;
    Object* FindEnemyObjectByKeyCode(const std::string& keyCode) const;
    // The key codes of the templates, in their lists' order.
    std::vector<std::string> PlayerKeyCodes() const;
    std::vector<std::string> EnemyKeyCodes() const;
    // Creates both fighters, then starts the opponent and then the player's fighter. When either
    // key code names no template nothing is created: the battle is left for the main menu.
    void SpawnTwoCharacters(const std::string& playerCharKeyCode, const std::string& enemyCharKeyCode);
};

}  // namespace dh
