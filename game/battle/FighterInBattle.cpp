/*
 * Keeps a fighter's health and mana within 0 and their maximums and shows each change on its bar.
 * TakeUpPosition must run first, because it sets those maximums and finds the bars and sounds.
 * GetHit leads to CheckDeath when health runs out, and that hands over to the derived class
 * through TellDefeat. Actions raise an integer animator parameter, and WaitForAttackAnimationEnd
 * lowers it again. Bars, sounds, animators and particles are optional: a missing one is skipped
 * and the rules still apply.
 */
#include "game/battle/FighterInBattle.h"

#include <algorithm>

#include "game/battle/BattleRecorder.h"
#include "game/battle/DamageNumbers.h"
#include "game/battle/ValueBar.h"
#include "game/common/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace dh {

namespace {
constexpr double kActionAnimationLength = 0.5;
constexpr int kHeavyHitAbove = 14;
constexpr int kDeathParticles = 10;
constexpr float kHitParticlesLifetime = 2.0f;
constexpr float kHitParticlesDepth = 90;

// Gives nullptr both when no object has the tag and when the tagged object lacks the component.
template <class T>
T* OnTagged(Scene& scene, const char* tag) {
    Object* tagged = scene.FindTagged(tag);
    return tagged ? tagged->Get<T>() : nullptr;
}
}  // namespace

// The maximums are copied from the current values, so any scaling done after this call would leave
// them too low.
template <class Stats>
void FighterInBattle<Stats>::TakeUpPosition(const char* healthBarTag, const char* manaBarTag) {
    Scene& scene = *this->GetScene();
    MaxPlayerHealth = this->PlayerHealth;
    MaxPlayerMana = this->PlayerMana;
    HB = OnTagged<HealthBar>(scene, healthBarTag);
    ManaBar = OnTagged<dh::ManaBar>(scene, manaBarTag);
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, this->PlayerHealth);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, this->PlayerMana);
    SoundManager = scene.Find<dh::SoundManager>();
}

// The first death decides the battle: a hit already on its way from a fallen fighter does nothing,
// so both sides cannot lose.
template <class Stats>
void FighterInBattle<Stats>::GetHit(int damage) {
    const Fighter* opponent = Opponent();
    if ((opponent && opponent->PlayerHealth <= 0) || isDead)
        return;
    // A hit of 14 stays without the heavy sound, and 15 plays it.
    if (damage > kHeavyHitAbove)
        PlaySound(&dh::SoundManager::PlayHeavyDamageSFX);
    Scene& scene = *this->GetScene();
    // The number shows the full damage, even when less health was left.
    if (DamageNumbers* numbers = scene.Find<DamageNumbers>())
        numbers->Show(damage, Body ? Body->WorldPosition() : this->GetObject().WorldPosition(),
                      PlayersSide());
    this->PlayerHealth -= damage;
    // With 10 health a hit of 25 gives -15, which is set back to 0 before CheckDeath, so that code
    // run from there already sees a fallen fighter with exactly 0.
    if (this->PlayerHealth <= 0) {
        this->PlayerHealth = 0;
        CheckDeath();
    }
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, this->PlayerHealth);
}

// isDead is set first, which makes GetHit ignore further hits and keeps the defeat from being told
// twice.
template <class Stats>
void FighterInBattle<Stats>::CheckDeath() {
    isDead = true;
    if (HB)
        HB->ChangeBarFill(1, 0);
    for (int i = 0; i < kDeathParticles; ++i)
        SpawnHitParticle();
    // The action parameters go to rest before the death trigger, so no attack, heal or skill is
    // still asked for.
    ResetAllAnimations();
    if (Animator* flinching = Flinching())
        flinching->SetEnabled(false);
    if (PlayerAnimator)
        PlayerAnimator->SetTrigger("death");
    // The result is passed as true when the opponent fell. It is given before TellDefeat, which
    // hands the same recorder the award.
    if (BattleRecorder* recorder = this->GetScene()->template Find<BattleRecorder>(true))
        recorder->Finish(!PlayersSide());
    TellDefeat();
    PlaySound(&dh::SoundManager::PlayLastHitSFX);
}

// Stops at 0: taking 50 from 30 leaves 0. It does not refuse, so callers check the price
// beforehand.
template <class Stats>
void FighterInBattle<Stats>::MinusManaValue(int value) {
    this->PlayerMana = std::max(0, this->PlayerMana - value);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, this->PlayerMana);
}

// Stops at the maximum: 115 plus 10 with a maximum of 120 gives 120.
template <class Stats>
void FighterInBattle<Stats>::AddManaValue(int value) {
    this->PlayerMana = std::min(MaxPlayerMana, this->PlayerMana + value);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, this->PlayerMana);
}

template <class Stats>
HealRefusal FighterInBattle<Stats>::HealRefused() const {
    // At full health a heal would only burn mana (and the heal button's reload); once the other
    // side has fallen the battle is over, and nothing climbs behind the outcome window.
    const Fighter* opponent = Opponent();
    // The order sets which reason is reported: a fighter at full health and short of mana gets
    // FullHealth. A missing opponent does not refuse the heal.
    if (this->PlayerHealth <= 0 || (opponent && opponent->PlayerHealth <= 0))
        return HealRefusal::BattleOver;
    if (this->PlayerHealth >= MaxPlayerHealth)
        return HealRefusal::FullHealth;
    if (this->PlayerMana < this->HealManaPrice)
        return HealRefusal::NotEnoughMana;
    return HealRefusal::None;
}

template <class Stats>
bool FighterInBattle<Stats>::Heal() {
    if (!CanHeal())
        return false;
    MinusManaValue(this->HealManaPrice);
    PlayAction("heal_index");
    int healed = BattleRecorder::DrawsOf(*this).Range(this->HealDamageMin, this->HealDamageMax);
    // Kept to work out the real gain: at 92 of 100 a draw of 20 ends at 100, and the number shown
    // is 8.
    const int before = this->PlayerHealth;
    this->PlayerHealth = std::min(MaxPlayerHealth, this->PlayerHealth + healed);
    // What the heal gave, as the bar shows it: never more than was missing.
    if (DamageNumbers* numbers = this->GetScene()->template Find<DamageNumbers>())
        numbers->ShowHeal(this->PlayerHealth - before,
                          Body ? Body->WorldPosition() : this->GetObject().WorldPosition());
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, this->PlayerHealth);
    PlaySound(&dh::SoundManager::PlayHealSFX);
    return true;
}

template <class Stats>
void FighterInBattle<Stats>::SpawnHitParticle() {
    Scene* scene = this->GetScene();
    if (!HitParticles || !Body || !scene)
        return;
    Vec3 at = Body->WorldPosition();
    // Keeps the body's x and y but puts the effect at a fixed depth.
    at.z = kHitParticlesDepth;
    Object& particles = scene->Create(*HitParticles, at);
    scene->Destroy(&particles, kHitParticlesLifetime);
}

template <class Stats>
void FighterInBattle<Stats>::PlayAction(const char* parameter) {
    ResetAllAnimations();
    SetAction(parameter, 1);
    this->StartSequence(WaitForAttackAnimationEnd());
}

template <class Stats>
void FighterInBattle<Stats>::SetAction(const char* parameter, int value) {
    if (PlayerAnimator)
        PlayerAnimator->SetInteger(parameter, value);
}

template <class Stats>
void FighterInBattle<Stats>::ResetAllAnimations() {
    SetAction("attack_index", 0);
    SetAction("heal_index", 0);
    SetAction("skill_index", 0);
}

// Lowers all three parameters, whichever action started the wait.
template <class Stats>
Sequence FighterInBattle<Stats>::WaitForAttackAnimationEnd() {
    co_await WaitSeconds(kActionAnimationLength);
    ResetAllAnimations();
}

// Taking the effect as a member pointer lets one null check serve every sound.
template <class Stats>
void FighterInBattle<Stats>::PlaySound(void (dh::SoundManager::*effect)()) {
    if (SoundManager)
        (SoundManager->*effect)();
}

// Covers only the authored references; the bars and the sound manager are looked up in
// TakeUpPosition.
template <class Stats>
void FighterInBattle<Stats>::RemapReferences(const ReferenceMap& map) {
    map.Remap(Body);
    map.Remap(PlayerAnimator);
    map.Remap(HitParticles);
}

// The member bodies are in a .cpp file, so each stats type needs its instantiation here and its
// extern line in the header. Another type without them would fail to link.
template class FighterInBattle<Fighter>;
template class FighterInBattle<PlayerFighter>;

}  // namespace dh
