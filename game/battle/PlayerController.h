#pragma once
// The player's fighter. It never acts by itself: the action buttons order its weapon attack, heal
// and skill, the opponent's weapon and skills hit it, and its health reaching 0 ends the battle
// as a loss, which still awards its character a little experience. When the battle starts it
// scales its stats by the character's saved level; its template's values stay as authored.
#include <string>
#include <vector>

#include "game/common/Fighter.h"

namespace dh {

class Animator;
class EnemyController;
class HealthBar;
class ManaBar;
class SoundManager;
class XPLevelLoader;

class PlayerController : public PlayerFighter {
public:
    // --- authored on the template
    Object* Body = nullptr;
    // Integer parameters "attack_index", "heal_index", "skill_index" and the trigger "death".
    Animator* PlayerAnimator = nullptr;
    // Triggers "fast_hit" and "hit"; fired by the opponent's side.
    Animator* BodyAnimator = nullptr;
    // A particle-effect template, created where this fighter is hit.
    Object* HitParticles = nullptr;

    // After the opponent has started.
    void OwnStart() override;
    void Attack();
    // The heal button takes the mana after this.
    void Heal();
    void Skill();
    void GetHit(int damage);
    void MinusManaValue(int value);
    void AddManaValue(int value);
    void SpawnHitParticle();
    // For the fighter's animations: returns the action parameters to rest half a second later.
    void ForAnimationEnd();

    void RemapReferences(const ReferenceMap& map) override;

private:
    friend class AttackButton;  // starts the animation-end wait after every accepted press

    void CheckDeath();
    void ResetAllAnimations();
    Sequence WaitForAttackAnimationEnd();
    void SetAction(const char* parameter, int value);

    int MaxPlayerHealth = 0;
    HealthBar* HB = nullptr;
    EnemyController* EC = nullptr;
    int MaxPlayerMana = 0;
    dh::ManaBar* ManaBar = nullptr;
    bool isDead = false;
    dh::SoundManager* SoundManager = nullptr;
    XPLevelLoader* xpLevelLoader = nullptr;
};

}  // namespace dh
