#pragma once
// One character as content/characters.json describes it: the stem of its key codes, its base
// stats and its skills. Its place in the file is its avatar number.
#include <string>
#include <vector>

#include "game/common/SavedData.h"

namespace dh {

// Every character has exactly this many skills: the battle has as many skill buttons, and the
// menu's panel and the collection's cards as many places for their icons.
inline constexpr int kSkillsPerCharacter = 3;

struct CharacterDefinition {
    std::string name;  // "char07": key codes "char07_player" and "char07_enemy"
    int line = 0;
    bool secret = false;
    int health = 0;
    int mana = 0;
    int weaponDamageMin = 0;
    int weaponDamageMax = 0;  // exclusive
    int weaponAddMana = 0;
    int healMin = 0;
    int healMax = 0;  // exclusive
    int healManaPrice = 0;
    std::vector<std::string> skills;

    std::string PlayerKeyCode() const { return name + std::string(saved::kPlayerSuffix); }
    std::string EnemyKeyCode() const { return name + std::string(saved::kEnemySuffix); }
    std::string BodyPicture() const { return name + "_body"; }
    std::string IconPicture() const { return name + "_icon"; }
};

}  // namespace dh
