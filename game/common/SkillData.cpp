/*
 * Finds a skill's icon by scanning the list in order, skipping empty entries; when two icons share
 * a name, the first one wins.
 */
#include "game/common/SkillData.h"

namespace dh {

const Picture* SkillData::GetSkillSpriteByKeyCode(const std::string& keyCode) const {
    for (const Picture* icon : AllSkillIcons) {
        if (icon && icon->name == keyCode)
            return icon;
    }
    return nullptr;
}

}  // namespace dh
