/*
 * Picks the manager's skills whose key codes the character has, then copies their data onto the
 * buttons, pairing the two lists by position.
 */
#include "game/battle/SkillsFiller.h"

#include "game/battle/AttackButton.h"
#include "game/battle/SkillPlayer.h"
#include "game/battle/SkillsManager.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace dh {

void SkillsFiller::StartFilling(const std::vector<std::string>& skillsKeyCode) {
    SkillsManager* manager = GetObject().Get<SkillsManager>();
    if (!manager)
        return;
    std::vector<SkillPlayer*> skills;
    // The outer loop runs over the objects, which sets the order: objects a, b, c with codes c, a
    // give a, then c.
    for (Object* skillObject : manager->AllSkillsObjects) {
        SkillPlayer* skill = skillObject ? skillObject->Get<SkillPlayer>() : nullptr;
        if (!skill)
            continue;
        for (const std::string& keyCode : skillsKeyCode) {
            if (skill->SkillKeyCode == keyCode)
                skills.push_back(skill);
        }
    }
    // The shorter list ends the loop, so a fourth skill is left out when there are three buttons.
    for (std::size_t i = 0; i < SkillAttackButtons.size() && i < skills.size(); ++i) {
        Object* buttonObject = SkillAttackButtons[i];
        // An empty slot still uses up its position: its skill is skipped, not moved to the next
        // button.
        if (!buttonObject)
            continue;
        if (AttackButton* button = buttonObject->Get<AttackButton>()) {
            button->SkillKeyCode = skills[i]->SkillKeyCode;
            button->ButtonReloadTime = float(skills[i]->SkillReloadTime);
            button->SkillManaPrice = skills[i]->SkillManaPrice;
        }
        if (Image* image = buttonObject->Get<Image>())
            image->sprite = skills[i]->SkillIconImage;
    }
}

}  // namespace dh
