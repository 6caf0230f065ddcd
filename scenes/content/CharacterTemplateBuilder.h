#pragma once
// Builds the two templates of every character (the player's fighter and the opponent) from its
// content entry into the runtime's template store. A template is a root with the fighter
// component, the avatar filler and the action animator; below it a rig that the actions move,
// the body picture with its hit reactions, and the heal and cast glows.
#include <memory>

#include "platform/anim/AnimatorController.h"
#include "scenes/content/CharacterDefinition.h"

namespace dh {

class Object;
class TemplateStore;
class PictureLibrary;

struct FighterControllers {
    std::shared_ptr<const AnimatorController> playerActions, playerBody, enemyActions, enemyBody;
};

class CharacterTemplateBuilder {
public:
    CharacterTemplateBuilder(TemplateStore& templates, const PictureLibrary& pictures,
                             FighterControllers controllers, Object* hitParticles)
        : templates_(templates),
          pictures_(pictures),
          controllers_(std::move(controllers)),
          hitParticles_(hitParticles) {}

    Object& BuildPlayer(const CharacterDefinition& character);
    Object& BuildEnemy(const CharacterDefinition& character);

    // The burst shown where a fighter is hit; one template shared by every fighter.
    static Object& BuildHitParticles(TemplateStore& templates, const PictureLibrary& pictures);

private:
    Object& BuildRig(Object& root, const CharacterDefinition& character, bool mirrored,
                     std::shared_ptr<const AnimatorController> bodyController);

    TemplateStore& templates_;
    const PictureLibrary& pictures_;
    FighterControllers controllers_;
    Object* hitParticles_;
};

}  // namespace dh
