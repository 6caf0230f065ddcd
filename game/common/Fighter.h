#pragma once
// What a character template says about its fighter, as every screen reads it: the key code and
// the authored stats. The battle's two controllers are fighters; the menus, the collection, the
// rewards and the leaderboard read templates through these classes and need nothing of the
// battle itself.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Fighter : public Component {
public:
    std::string CharacterKeyCode;
    // --- authored on the template
    // Base health; from OwnStart on, the current health.
    int PlayerHealth = 0;
    int BaseWeaponDamageMin = 0;
    // Exclusive.
    int BaseWeaponDamageMax = 0;
    int BaseWeaponAddMana = 0;
    int HealDamageMin = 0;
    // Exclusive.
    int HealDamageMax = 0;
    int HealManaPrice = 0;
    // Base mana; from OwnStart on, the current mana.
    int PlayerMana = 0;

    // Called once by the character catalogue when a battle begins, the opponent first.
    virtual void OwnStart() = 0;
};

// The player's side of a character.
class PlayerFighter : public Fighter {
public:
    std::vector<std::string> CharacterSkills;
    bool IsSecretChar = false;
};

}  // namespace dh
