#include "game/battle/PlayerController.h"

#include <algorithm>

#include "game/battle/DamageNumbers.h"
#include "game/battle/EnemyController.h"
#include "game/battle/HealthBar.h"
#include "game/battle/ManaBar.h"
#include "game/battle/SkillsFiller.h"
#include "game/battle/WeaponSwing.h"
#include "game/common/BattleOutcome.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

namespace {
constexpr double kActionAnimationLength = 0.5;
constexpr int kHeavyHitAbove = 14;
constexpr int kDeathParticles = 10;
constexpr float kHitParticlesLifetime = 2.0f;
constexpr float kHitParticlesDepth = 90;

template <class T>
T* OnTagged(Scene& scene, const char* tag) {
    Object* tagged = scene.FindTagged(tag);
    return tagged ? tagged->Get<T>() : nullptr;
}
}  // namespace

void PlayerController::OwnStart() {
    Scene& scene = *GetScene();
    if (SkillsFiller* filler = scene.Find<SkillsFiller>())
        filler->StartFilling(CharacterSkills);
    xpLevelLoader = scene.Find<XPLevelLoader>();
    if (xpLevelLoader) {
        const XPLevelLoader& xp = *xpLevelLoader;
        PlayerHealth += xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, PlayerHealth);
        PlayerMana += xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, PlayerMana);
        BaseWeaponDamageMin += xp.GetCurrentLevelByKeyCode(CharacterKeyCode);
        BaseWeaponDamageMax += xp.GetCurrentLevelByKeyCode(CharacterKeyCode);
        BaseWeaponAddMana += xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, BaseWeaponAddMana);
        HealDamageMin += xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, HealDamageMin);
        HealDamageMax += xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, HealDamageMax);
    }
    MaxPlayerHealth = PlayerHealth;
    MaxPlayerMana = PlayerMana;
    HB = OnTagged<HealthBar>(scene, "PlayerHB");
    EC = scene.Find<EnemyController>();
    ManaBar = OnTagged<dh::ManaBar>(scene, "PlayerManaBar");
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, PlayerHealth);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, PlayerMana);
    SoundManager = scene.Find<dh::SoundManager>();
    if (CharacterAvatarFiller* avatar = GetObject().Get<CharacterAvatarFiller>())
        avatar->FillAvatar("player");
}

void PlayerController::Attack() {
    ResetAllAnimations();
    StartSequence(WeaponSwing::ShakeWhenItLands(*GetScene()));
    StartSequence(WeaponSwing::HitWhenItLands(*this, EC, &EnemyController::EnemyBodyAnimator));
    SetAction("attack_index", 1);
    AddManaValue(BaseWeaponAddMana);
    if (SoundManager)
        SoundManager->PlayBasicAttackSFX();
}

void PlayerController::Heal() {
    if (PlayerMana < HealManaPrice)
        return;
    ResetAllAnimations();
    SetAction("heal_index", 1);
    StartSequence(WaitForAttackAnimationEnd());
    int healed = Random::Range(HealDamageMin, HealDamageMax);
    PlayerHealth = std::min(MaxPlayerHealth, PlayerHealth + healed);
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, PlayerHealth);
    if (SoundManager)
        SoundManager->PlayHealSFX();
}

void PlayerController::Skill() {
    ResetAllAnimations();
    SetAction("skill_index", 1);
    StartSequence(WaitForAttackAnimationEnd());
    if (SoundManager)
        SoundManager->PlaySkillSFX();
}

void PlayerController::ForAnimationEnd() {
    StartSequence(WaitForAttackAnimationEnd());
}

Sequence PlayerController::WaitForAttackAnimationEnd() {
    co_await WaitSeconds(kActionAnimationLength);
    ResetAllAnimations();
}

void PlayerController::ResetAllAnimations() {
    SetAction("attack_index", 0);
    SetAction("heal_index", 0);
    SetAction("skill_index", 0);
}

void PlayerController::SetAction(const char* parameter, int value) {
    if (PlayerAnimator)
        PlayerAnimator->SetInteger(parameter, value);
}

void PlayerController::GetHit(int damage) {
    if ((EC && EC->PlayerHealth <= 0) || isDead)
        return;
    if (damage > kHeavyHitAbove && SoundManager)
        SoundManager->PlayHeavyDamageSFX();
    if (DamageNumbers* numbers = GetScene()->Find<DamageNumbers>())
        numbers->Show(damage, Body ? Body->WorldPosition() : GetObject().WorldPosition(), true);
    PlayerHealth -= damage;
    if (PlayerHealth <= 0 && !isDead) {
        PlayerHealth = 0;
        CheckDeath();
    }
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, PlayerHealth);
}

void PlayerController::MinusManaValue(int value) {
    PlayerMana = std::max(0, PlayerMana - value);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, PlayerMana);
}

void PlayerController::AddManaValue(int value) {
    PlayerMana = std::min(MaxPlayerMana, PlayerMana + value);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, PlayerMana);
}

void PlayerController::CheckDeath() {
    isDead = true;
    if (HB)
        HB->ChangeBarFill(1, 0);
    for (int i = 0; i < kDeathParticles; ++i)
        SpawnHitParticle();
    ResetAllAnimations();
    if (BodyAnimator)
        BodyAnimator->SetEnabled(false);
    if (PlayerAnimator)
        PlayerAnimator->SetTrigger("death");
    Scene& scene = *GetScene();
    if (XPLevelLoader* xp = scene.Find<XPLevelLoader>()) {
        // The award, its levels and the battle's counters are one change.
        PreferenceGroup rewards(Runtime::Current().Prefs());
        int award = xp->GenerateRandomXPValue() / 3;
        int levelsGained = xp->AddCharacterXPByKeyCode(CharacterKeyCode, award);
        if (BattleOutcomeWindows* windows = scene.Find<BattleOutcomeWindows>(true)) {
            windows->SetXPLevelInWindows(CharacterKeyCode, award, levelsGained);
            windows->LoseWindowOpen();
        }
    }
    if (SoundManager)
        SoundManager->PlayLastHitSFX();
}

void PlayerController::SpawnHitParticle() {
    Scene* scene = GetScene();
    if (!HitParticles || !Body || !scene)
        return;
    Vec3 at = Body->WorldPosition();
    at.z = kHitParticlesDepth;
    Object& particles = scene->Create(*HitParticles, at);
    scene->Destroy(&particles, kHitParticlesLifetime);
}

void PlayerController::RemapReferences(const ReferenceMap& map) {
    map.Remap(Body);
    map.Remap(PlayerAnimator);
    map.Remap(BodyAnimator);
    map.Remap(HitParticles);
}

}  // namespace dh
