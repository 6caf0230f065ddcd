#pragma once
// The player's fighter. It never acts by itself: the action buttons order its weapon attack, heal
// and skill, the opponent's weapon and skills hit it, and its health reaching 0 ends the battle
// as a loss, which still awards its character a little experience. When the battle starts it
// scales its stats by the character's saved level; its template's values stay as authored.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Animator;
class EnemyController;
class HealthBar;
class ManaBar;
class SoundManager;
class XPLevelLoader;

class PlayerController : public Component {
public:
    std::string CharacterKeyCode;
    // --- authored on the template
    Object* Body = nullptr;
    // Integer parameters "attack_index", "heal_index", "skill_index" and the trigger "death".
    Animator* PlayerAnimator = nullptr;
    // Triggers "fast_hit" and "hit"; fired by the opponent's side.
    Animator* BodyAnimator = nullptr;
    // Base health; from OwnStart on, the current health.
    int PlayerHealth = 0;
    int BaseWeaponDamageMin = 0;
    // Exclusive.
    int BaseWeaponDamageMax = 0;
    int BaseWeaponAddMana = 0;
    int HealDamageMin = 0;
    // Exclusive.
    int HealDamageMax = 0;
    int HealManaPrice = 0;
    // A particle-effect template, created where this fighter is hit.
    Object* HitParticles = nullptr;
    // Base mana; from OwnStart on, the current mana.
    int PlayerMana = 0;
    std::vector<std::string> CharacterSkills;
    bool IsSecretChar = false;

    // Called once by the character catalogue, after the opponent has started.
    void OwnStart();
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
    Sequence WaitForAttackShaking();
    Sequence WaitForAttackDamage();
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
