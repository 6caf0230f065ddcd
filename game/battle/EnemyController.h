#pragma once
// The opponent: the player's fighter's twin, with the same health, mana, weapon, heal and death,
// but it plays by itself. Three timed sequences run side by side until one fighter is dead: a
// weapon loop, a heal loop and a chain of skill attempts over three skills drawn at random. Its
// stats are raised by the strength of the map level, and its death is the player's win. It keeps
// its twin's field names, so its own health and mana are in PlayerHealth and PlayerMana.
#include <string>
#include <vector>

#include "game/common/Fighter.h"

namespace dh {

class Animator;
class HealthBar;
class ManaBar;
class PlayerController;
class SkillsManager;
class SoundManager;

class EnemyController : public Fighter {
public:
    // Triggers "fast_hit" and "hit"; fired by the player's side.
    Animator* EnemyBodyAnimator = nullptr;
    // The skill objects the opponent can play, filled by EnemySkillsFiller.
    std::vector<Object*> SkillsObjects;

    // --- authored on the template
    // A particle-effect template, created where the opponent is hit.
    Object* HitParticles = nullptr;
    Object* Body = nullptr;
    // Integer parameters "attack_index", "heal_index", "skill_index" and the trigger "death".
    Animator* PlayerAnimator = nullptr;

    // Before the player's fighter starts.
    void OwnStart() override;
    void GetHit(int damage);
    void Attack();
    void MinusManaValue(int value);
    void AddManaValue(int value);
    void SpawnHitParticle();

    void RemapReferences(const ReferenceMap& map) override;

private:
    void FillCharacterStatsUsingMultiCoef();
    void CheckDeath();
    void ResetAllAnimations();
    Sequence DefaultWeaponAttacking();
    Sequence DefaultHealing();
    Sequence DefaultSkillsPlay();
    Sequence WaitForAttackAnimationEnd();
    void SetAction(const char* parameter, int value);
    bool BattleOver() const;

    PlayerController* PC = nullptr;
    int MaxPlayerHealth = 0;
    HealthBar* HB = nullptr;
    SkillsManager* EnemySkillManager = nullptr;
    int MaxPlayerMana = 0;
    dh::ManaBar* ManaBar = nullptr;
    dh::SoundManager* SoundManager = nullptr;
    bool isDead = false;
};

}  // namespace dh
