#pragma once
// One side's skills in the battle: an object for every skill the side can use, each with a
// SkillPlayer. Ordering a skill plays the first object with that key code.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class SkillsManager : public Component {
public:
    // This side's skill objects, each carrying a SkillPlayer.
    std::vector<Object*> AllSkillsObjects;

    // A key code that no object has does nothing.
    void SpawnSkill(const std::string& skillKeyCode, const std::string& whoCall);

    void RemapReferences(const ReferenceMap& map) override { map.Remap(AllSkillsObjects); }
};

}  // namespace dh
