#include "game/battle/EnemyController.h"

#include <algorithm>

#include "game/battle/DamageNumbers.h"
#include "game/battle/EnemySkillsFiller.h"
#include "game/battle/HealthBar.h"
#include "game/battle/ManaBar.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillPlayer.h"
#include "game/battle/SkillsManager.h"
#include "game/battle/WeaponSwing.h"
#include "game/common/BattleOutcome.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SavedData.h"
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
constexpr float kWeaponWaitMin = 0.6f;
constexpr float kWeaponWaitMax = 0.75f;
constexpr int kHealWaitMin = 20;
constexpr int kHealWaitMaxExclusive = 25;
constexpr double kSkillWaitOfReload = 0.75;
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

void EnemyController::OwnStart() {
    Scene& scene = *GetScene();
    isDead = false;
    if (EnemySkillsFiller* filler = scene.Find<EnemySkillsFiller>())
        filler->StartFilling();
    FillCharacterStatsUsingMultiCoef();
    MaxPlayerHealth = PlayerHealth;
    MaxPlayerMana = PlayerMana;
    HB = OnTagged<HealthBar>(scene, "EnemyHB");
    PC = scene.Find<PlayerController>();
    ManaBar = OnTagged<dh::ManaBar>(scene, "EnemyManaBar");
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, PlayerHealth);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, PlayerMana);
    StartSequence(DefaultWeaponAttacking());
    StartSequence(DefaultHealing());
    StartSequence(DefaultSkillsPlay());
    SoundManager = scene.Find<dh::SoundManager>();
    EnemySkillManager = OnTagged<SkillsManager>(scene, "EnemySM");
    if (CharacterAvatarFiller* avatar = GetObject().Get<CharacterAvatarFiller>())
        avatar->FillAvatar("enemy");
}

void EnemyController::FillCharacterStatsUsingMultiCoef() {
    Scene& scene = *GetScene();
    LevelToPreSceneDataBox* level = scene.Find<LevelToPreSceneDataBox>();
    int c = level ? level->EnemyMultiCoefLevel : 0;
    BaseWeaponDamageMin += c;
    BaseWeaponDamageMax += c;
    XPLevelLoader* xp = scene.Find<XPLevelLoader>();
    auto bonus = [&](int value) {
        return xp ? xp->GetCharStatsByMultiCoefByManually(c, value) : XPLevelLoader::StatBonus(c, value);
    };
    PlayerHealth += bonus(PlayerHealth);
    PlayerMana += bonus(PlayerMana);
    BaseWeaponAddMana += bonus(BaseWeaponAddMana);
    HealDamageMin += bonus(HealDamageMin);
    HealDamageMax += bonus(HealDamageMax);
}

bool EnemyController::BattleOver() const {
    return !PC || PC->PlayerHealth <= 0 || PlayerHealth <= 0;
}

void EnemyController::Attack() {
    StartSequence(WeaponSwing::ShakeWhenItLands(*GetScene()));
    StartSequence(WeaponSwing::HitWhenItLands(*this, PC, &PlayerController::BodyAnimator));
    SetAction("attack_index", 1);
    StartSequence(WaitForAttackAnimationEnd());
    AddManaValue(BaseWeaponAddMana);
    if (SoundManager)
        SoundManager->PlayBasicAttackSFX();
}

Sequence EnemyController::WaitForAttackAnimationEnd() {
    co_await WaitSeconds(kActionAnimationLength);
    ResetAllAnimations();
}

Sequence EnemyController::DefaultWeaponAttacking() {
    while (!BattleOver()) {
        co_await WaitSeconds(Random::Range(kWeaponWaitMin, kWeaponWaitMax));
        // Only its own health is looked at here: a fighter that died during the wait still
        // sees one more swing, which its GetHit ignores.
        if (PlayerHealth > 0)
            Attack();
    }
}

Sequence EnemyController::DefaultHealing() {
    while (!BattleOver()) {
        co_await WaitSeconds(Random::Range(kHealWaitMin, kHealWaitMaxExclusive));
        // At full health a heal would only burn mana, as the player's is refused there: this
        // turn is skipped and the timer runs on to the next.
        if (PlayerMana >= HealManaPrice && PlayerHealth > 0 && PlayerHealth < MaxPlayerHealth) {
            MinusManaValue(HealManaPrice);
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
    }
}

Sequence EnemyController::DefaultSkillsPlay() {
    // Without a skill there is nothing to draw from: the chain simply never runs.
    if (SkillsObjects.empty())
        co_return;
    int index = Random::Range(0, int(SkillsObjects.size()));
    Object* skillObject = SkillsObjects[std::size_t(index)];
    SkillPlayer* skill = skillObject ? skillObject->Get<SkillPlayer>() : nullptr;
    if (!skill)
        co_return;
    co_await WaitSeconds(kSkillWaitOfReload * skill->SkillReloadTime);
    if (BattleOver())
        co_return;
    if (PlayerMana < skill->SkillManaPrice) {
        StartSequence(DefaultSkillsPlay());
        co_return;
    }
    MinusManaValue(skill->SkillManaPrice);
    ResetAllAnimations();
    if (EnemySkillManager)
        EnemySkillManager->SpawnSkill(skill->SkillKeyCode, "enemy");
    SetAction("skill_index", 1);
    StartSequence(WaitForAttackAnimationEnd());
    StartSequence(DefaultSkillsPlay());
    if (SoundManager)
        SoundManager->PlaySkillSFX();
}

void EnemyController::ResetAllAnimations() {
    SetAction("attack_index", 0);
    SetAction("heal_index", 0);
    SetAction("skill_index", 0);
}

void EnemyController::SetAction(const char* parameter, int value) {
    if (PlayerAnimator)
        PlayerAnimator->SetInteger(parameter, value);
}

void EnemyController::GetHit(int damage) {
    if ((PC && PC->PlayerHealth <= 0) || isDead)
        return;
    if (damage > kHeavyHitAbove && SoundManager)
        SoundManager->PlayHeavyDamageSFX();
    if (DamageNumbers* numbers = GetScene()->Find<DamageNumbers>())
        numbers->Show(damage, Body ? Body->WorldPosition() : GetObject().WorldPosition(), false);
    PlayerHealth -= damage;
    if (PlayerHealth <= 0) {
        isDead = true;
        PlayerHealth = 0;
        CheckDeath();
    }
    if (HB)
        HB->ChangeBarFill(MaxPlayerHealth, PlayerHealth);
}

void EnemyController::MinusManaValue(int value) {
    PlayerMana = std::max(0, PlayerMana - value);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, PlayerMana);
}

void EnemyController::AddManaValue(int value) {
    PlayerMana = std::min(MaxPlayerMana, PlayerMana + value);
    if (ManaBar)
        ManaBar->ChangeBarFill(MaxPlayerMana, PlayerMana);
}

void EnemyController::CheckDeath() {
    if (HB)
        HB->ChangeBarFill(1, 0);
    for (int i = 0; i < kDeathParticles; ++i)
        SpawnHitParticle();
    ResetAllAnimations();
    if (EnemyBodyAnimator)
        EnemyBodyAnimator->SetEnabled(false);
    if (PlayerAnimator)
        PlayerAnimator->SetTrigger("death");
    PreferenceStore& store = Runtime::Current().Prefs();
    // The card, the award with its levels, the battle's counters and a case are one change.
    PreferenceGroup rewards(store);
    std::string defeated = saved::CardCountKey(saved::PlayerKeyOf(CharacterKeyCode));
    if (!defeated.empty())
        store.WriteInt(defeated, store.ReadInt(defeated) + 1);
    Scene& scene = *GetScene();
    XPLevelLoader* xp = scene.Find<XPLevelLoader>();
    PlayerController* player = scene.Find<PlayerController>();
    if (xp && player) {
        int award = xp->GenerateRandomXPValue();
        int levelsGained = xp->AddCharacterXPByKeyCode(player->CharacterKeyCode, award);
        if (BattleOutcomeWindows* windows = scene.Find<BattleOutcomeWindows>(true)) {
            windows->SetXPLevelInWindows(player->CharacterKeyCode, award, levelsGained);
            windows->WinWindowOpen(CharacterKeyCode);
        }
    }
    if (SoundManager)
        SoundManager->PlayLastHitSFX();
}

void EnemyController::SpawnHitParticle() {
    Scene* scene = GetScene();
    if (!HitParticles || !Body || !scene)
        return;
    Vec3 at = Body->WorldPosition();
    at.z = kHitParticlesDepth;
    Object& particles = scene->Create(*HitParticles, at);
    scene->Destroy(&particles, kHitParticlesLifetime);
}

void EnemyController::RemapReferences(const ReferenceMap& map) {
    map.Remap(EnemyBodyAnimator);
    map.Remap(HitParticles);
    map.Remap(Body);
    map.Remap(PlayerAnimator);
    map.Remap(SkillsObjects);
}

}  // namespace dh
