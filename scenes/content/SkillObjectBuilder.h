#pragma once
// Makes what the skill catalogue needs at run time: for every skill its animation (a controller
// with one state, entered by the trigger named by the skill's key code, that carries the effect
// picture from caster to target in the skill's motion), its particle-burst templates, and, in a
// battle scene, the skill objects of one side.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "scenes/content/SkillDefinition.h"

namespace dh {

class Object;
class PictureLibrary;
class Scene;
class TemplateStore;
struct Picture;

class SkillObjectBuilder {
public:
    SkillObjectBuilder(TemplateStore& templates, const PictureLibrary& pictures);

    // Prepares the animation and particle templates of each skill; call once per catalogue.
    void Prepare(const std::vector<SkillDefinition>& skills);
    // One object per skill, in catalogue order, as children of `parent`.
    std::vector<Object*> CreateSkillObjects(Scene& scene, Object& parent) const;

    static std::shared_ptr<const AnimationClip> BuildClip(const SkillDefinition& skill);

private:
    struct Prepared {
        const SkillDefinition* skill = nullptr;
        std::shared_ptr<const AnimatorController> controller;
        std::vector<Object*> particles;
        // The skill's icon and effect art as found when prepared (a found picture never changes);
        // nullptr: looked for again at each use, in case it has been defined since.
        const Picture* icon = nullptr;
        const Picture* effect = nullptr;
        std::string effectName;
    };

    TemplateStore& templates_;
    const PictureLibrary& pictures_;
    std::vector<Prepared> prepared_;
};

}  // namespace dh
