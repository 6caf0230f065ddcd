#pragma once
// The icons of every skill, by key code, for the screens that list a character's skills.
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"

namespace dh {

class SkillData : public Component {
public:
    // Every skill icon; each picture is named by its skill key code.
    std::vector<const Picture*> AllSkillIcons;

    // nullptr when no icon has that name.
    const Picture* GetSkillSpriteByKeyCode(const std::string& keyCode) const;
};

}  // namespace dh
