#pragma once
// What both fighters of a battle do the same way, written once: taking a hit, spending and
// gaining mana, healing (the check and the payment together), dying, sparking where they are hit,
// and the action animations. `PlayerController` and `EnemyController` are this over their own
// template data (a player's side carries its skills, an opponent's does not) and add only what
// differs: who they fight, what their death means, how they decide to act.
#include <string>

#include "game/common/Fighter.h"
#include "platform/core/Sequence.h"

namespace dh {

class Animator;
class HealthBar;
class ManaBar;
class SoundManager;

// Which part of the heal rule refuses a heal.
enum class HealRefusal { None, BattleOver, FullHealth, NotEnoughMana };

template <class Stats>
class FighterInBattle : public Stats {
public:
    // --- authored on the template
    Object* Body = nullptr;
    // Integer parameters "attack_index", "heal_index", "skill_index" and the trigger "death".
    Animator* PlayerAnimator = nullptr;
    // A particle-effect template, created where this fighter is hit.
    Object* HitParticles = nullptr;

    // Ignored once either side is dead. A hit that takes the health to 0 is the fighter's death.
    void GetHit(int damage);
    void MinusManaValue(int value);
    void AddManaValue(int value);
    void SpawnHitParticle();

    // The heal rule: both sides alive, not at full health and able to pay the heal's price.
    // HealRefused() says which part of it refuses a heal now (None: it heals).
    HealRefusal HealRefused() const;
    bool CanHeal() const { return HealRefused() == HealRefusal::None; }
    // When CanHeal(): pays the price, plays the heal animation and sound and restores a draw in
    // the heal range, up to the maximum. Otherwise nothing happens and it returns false.
    bool Heal();
    int MaxHealth() const { return MaxPlayerHealth; }

    void RemapReferences(const ReferenceMap& map) override;

protected:
    // True for the player's fighter: its damage numbers show on the player's side.
    virtual bool PlayersSide() const = 0;
    // The other side's fighter, or nullptr when there is none.
    virtual const Fighter* Opponent() const = 0;
    // The animator the other side's hits make flinch; switched off at death.
    virtual Animator* Flinching() const = 0;
    // What this fighter's death means for the battle: the award and the outcome window.
    virtual void TellDefeat() = 0;

    // After the stats are scaled: both fighters start full, find their bars (by tag) and the
    // sound effects, and show their values.
    void TakeUpPosition(const char* healthBarTag, const char* manaBarTag);
    // Resets the action parameters, sets `parameter` to 1 and returns them to rest half a second
    // later.
    void PlayAction(const char* parameter);
    void SetAction(const char* parameter, int value);
    void ResetAllAnimations();
    Sequence WaitForAttackAnimationEnd();
    void PlaySound(void (dh::SoundManager::*effect)());

    int MaxPlayerHealth = 0;
    int MaxPlayerMana = 0;
    HealthBar* HB = nullptr;
    dh::ManaBar* ManaBar = nullptr;
    dh::SoundManager* SoundManager = nullptr;
    bool isDead = false;

private:
    void CheckDeath();
};

extern template class FighterInBattle<Fighter>;
extern template class FighterInBattle<PlayerFighter>;

}  // namespace dh
