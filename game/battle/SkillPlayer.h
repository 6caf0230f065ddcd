#pragma once
// One skill of one side of the battle: an object of the scene, played in place whenever its side
// uses the skill. A use mirrors the object for the opponent's side, then shakes the camera and
// plays the skill's own animation, deals the damage and spawns the particle effects, each after
// its own delay counted from the order.
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"

namespace dh {

class Animator;
class CameraShake;
class EnemyController;
class PlayerController;

class SkillPlayer : public Component {
public:
    // --- authored
    float CameraShakeDuration = 0;
    std::string SkillKeyCode;
    float WaitToPlaySkillTime = 0;
    float WaitToHitDamage = 0;
    int SkillDamageMax = 0;
    int SkillDamageMin = 0;
    const Picture* SkillIconImage = nullptr;
    // Whole seconds: a skill button's reload, and the basis of the opponent's wait.
    int SkillReloadTime = 0;
    int SkillManaPrice = 0;
    // Particle-effect templates; may be empty.
    std::vector<Object*> SkillParticles;
    float ParticlesSpawnTime = 0;

    // whoCall: "player" or "enemy", the side that uses the skill.
    void PlayThatSkill(const std::string& whoCall);

    void Start() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    Sequence WaitToPlaySkill();
    Sequence WaitToHitDamageTime(std::string whoCall);
    Sequence ParticlesSpawn(std::string whoCall);

    CameraShake* CS = nullptr;
    Animator* SkillPlayerAnimator = nullptr;
    EnemyController* EC = nullptr;
    PlayerController* PC = nullptr;
    // Drawn once when the battle starts; every use of this object deals it.
    int SkillDamage = 0;
    bool IsToSpawnParticles = false;
};

}  // namespace dh
