/*
 * Looks up a skill by key code among one side's objects and passes the caller's side on to its
 * SkillPlayer.
 */
#include "game/battle/SkillsManager.h"

#include "game/battle/SkillPlayer.h"
#include "platform/core/Object.h"

namespace dh {

void SkillsManager::SpawnSkill(const std::string& skillKeyCode, const std::string& whoCall) {
    for (Object* skillObject : AllSkillsObjects) {
        SkillPlayer* skill = skillObject ? skillObject->Get<SkillPlayer>() : nullptr;
        if (skill && skill->SkillKeyCode == skillKeyCode) {
            skill->PlayThatSkill(whoCall);
            // Without this, two objects sharing a key code would both play.
            return;
        }
    }
}

}  // namespace dh
