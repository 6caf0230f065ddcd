#pragma once
// Fills the player's skill buttons when the battle starts: key code, reload time, mana price
// and icon of the character's skills, taken from the skill manager on this filler's object.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class SkillsFiller : public Component {
public:
    // The player's skill buttons in order, each with an AttackButton and an Image.
    std::vector<Object*> SkillAttackButtons;

    // The buttons follow the manager's order of skill objects, not the order of the key codes;
    // a key code listed twice fills two buttons. Buttons left without a skill keep what they had.
    void StartFilling(const std::vector<std::string>& skillsKeyCode);

    void RemapReferences(const ReferenceMap& map) override { map.Remap(SkillAttackButtons); }
};

}  // namespace dh
