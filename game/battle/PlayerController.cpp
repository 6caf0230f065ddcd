/*
 * Prepares the player's fighter and carries out its orders. OwnStart fills the skill buttons,
 * scales the stats by the character's saved progress, finds the opponent and then takes up
 * position with the scaled values. Attack and Skill start animations and sounds, and Attack also
 * queues the hit on the opponent and gains mana. When the health reaches 0, the base class calls
 * TellDefeat, which stores a reduced award and opens the lose window.
 */
#include "game/battle/PlayerController.h"

#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/battle/SkillsFiller.h"
#include "game/battle/WeaponSwing.h"
#include "game/common/BattleOutcome.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/SavedData.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void PlayerController::OwnStart() {
    Scene& scene = *GetScene();
    if (SkillsFiller* filler = scene.Find<SkillsFiller>())
        filler->StartFilling(CharacterSkills);
    xpLevelLoader = scene.Find<XPLevelLoader>();
    // Without the loader the stats stay as authored and the battle still starts.
    if (xpLevelLoader) {
        // Summed wide and held within an int, whatever level the store holds.
        const XPLevelLoader& xp = *xpLevelLoader;
        // The bonus is worked out from the stat before it is raised, then added to it.
        PlayerHealth = saved::ClampedSum(PlayerHealth,
                                         xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, PlayerHealth));
        PlayerMana =
            saved::ClampedSum(PlayerMana, xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, PlayerMana));
        // Weapon damage grows by the level itself, not by a bonus: a base of 10 at level 4 becomes
        // 14.
        BaseWeaponDamageMin =
            saved::ClampedSum(BaseWeaponDamageMin, xp.GetCurrentLevelByKeyCode(CharacterKeyCode));
        BaseWeaponDamageMax =
            saved::ClampedSum(BaseWeaponDamageMax, xp.GetCurrentLevelByKeyCode(CharacterKeyCode));
        BaseWeaponAddMana = saved::ClampedSum(
            BaseWeaponAddMana, xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, BaseWeaponAddMana));
        HealDamageMin = saved::ClampedSum(
            HealDamageMin, xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, HealDamageMin));
        HealDamageMax = saved::ClampedSum(
            HealDamageMax, xp.GetCharStatsByMultiCoefByKeyCode(CharacterKeyCode, HealDamageMax));
    }
    EC = scene.Find<EnemyController>();
    // Has to follow the scaling above, because the health and mana held now become the maximums.
    TakeUpPosition("PlayerHB", "PlayerManaBar");
    if (CharacterAvatarFiller* avatar = GetObject().Get<CharacterAvatarFiller>())
        avatar->FillAvatar("player");
}

const Fighter* PlayerController::Opponent() const {
    return EC;
}

// Unlike Skill, this does not start the return to rest itself: attack_index stays at 1 until
// ForAnimationEnd or another action resets it. The earlier reset drops a heal or skill parameter
// still raised.
void PlayerController::Attack() {
    ResetAllAnimations();
    StartSequence(WeaponSwing::ShakeWhenItLands(*GetScene()));
    StartSequence(WeaponSwing::HitWhenItLands(*this, EC, &EnemyController::EnemyBodyAnimator));
    SetAction("attack_index", 1);
    AddManaValue(BaseWeaponAddMana);
    PlaySound(&dh::SoundManager::PlayBasicAttackSFX);
}

// Only the fighter's own animation and sound; no mana is spent and no damage is dealt here.
void PlayerController::Skill() {
    PlayAction("skill_index");
    PlaySound(&dh::SoundManager::PlaySkillSFX);
}

void PlayerController::ForAnimationEnd() {
    StartSequence(WaitForAttackAnimationEnd());
}

// Everything here depends on the loader: without it there is neither an award nor a lose window.
void PlayerController::TellDefeat() {
    Scene& scene = *GetScene();
    if (XPLevelLoader* xp = scene.Find<XPLevelLoader>()) {
        // The award, its levels, the battle's record and its counters are one change.
        PreferenceGroup rewards(Runtime::Current().Prefs());
        // A loss earns a third of the draw, with the fraction dropped: a draw of 50 awards 16.
        int award = XPLevelLoader::GenerateRandomXPValue(BattleRecorder::DrawsOf(*this)) / 3;
        int levelsGained = xp->AddCharacterXPByKeyCode(CharacterKeyCode, award);
        if (BattleRecorder* recorder = scene.Find<BattleRecorder>(true))
            recorder->Keep(award);
        if (BattleOutcomeWindows* windows = scene.Find<BattleOutcomeWindows>(true)) {
            // The award and the levels gained go into the windows before the lose window opens.
            windows->SetXPLevelInWindows(CharacterKeyCode, award, levelsGained);
            windows->LoseWindowOpen();
        }
    }
}

// The base class remaps its own references first. EC and xpLevelLoader are left out because
// OwnStart finds them in the scene.
void PlayerController::RemapReferences(const ReferenceMap& map) {
    FighterInBattle::RemapReferences(map);
    map.Remap(BodyAnimator);
}

}  // namespace dh
