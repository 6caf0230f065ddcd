/*
 * Runs the opponent's side of a battle as timed sequences. OwnStart draws the skills, scales the
 * stats, finds the player's fighter and fills the bars, in that order, because each step uses what
 * the ones before it left. BeginFighting then starts the weapon, heal and skill sequences, which
 * share this fighter's mana and check BattleOver after their waits, before they act. When a hit
 * takes the health to 0, the base class calls TellDefeat, which stores the player's rewards and
 * opens the win window.
 */
#include "game/battle/EnemyController.h"

#include "game/battle/BattleCountdown.h"
#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemySkillsFiller.h"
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
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

namespace {
// The shortest wait stays above the half second after which an action's animation parameters
// return to rest.
constexpr float kWeaponWaitMin = 0.6f;
constexpr float kWeaponWaitMax = 0.75f;
// The draw is in whole numbers with the upper bound left out, so a wait is 20, 21, 22, 23 or 24.
constexpr int kHealWaitMin = 20;
constexpr int kHealWaitMaxExclusive = 25;
constexpr double kSkillWaitOfReload = 0.75;
}  // namespace

void EnemyController::OwnStart() {
    Scene& scene = *GetScene();
    isDead = false;
    // The skills must be in SkillsObjects before BeginFighting, since the skill chain ends for
    // good if it finds the list empty.
    if (EnemySkillsFiller* filler = scene.Find<EnemySkillsFiller>())
        filler->StartFilling();
    // Scaling comes before TakeUpPosition, which takes the current health and mana as the
    // maximums.
    FillCharacterStatsUsingMultiCoef();
    // Must be set before BeginFighting: BattleOver counts a missing player as the end, so the
    // loops would stop at once.
    PC = scene.Find<PlayerController>();
    TakeUpPosition("EnemyHB", "EnemyManaBar");
    // A battle that opens with a countdown starts the opponent when it says "Fight!".
    if (!scene.Find<BattleCountdown>())
        BeginFighting();
    if (Object* skills = scene.FindTagged("EnemySM"))
        EnemySkillManager = skills->Get<SkillsManager>();
    if (CharacterAvatarFiller* avatar = GetObject().Get<CharacterAvatarFiller>())
        avatar->FillAvatar("enemy");
}

void EnemyController::BeginFighting() {
    // A second call would run a second set of loops beside the first, doubling the opponent's
    // attacks and heals.
    if (fighting_)
        return;
    fighting_ = true;
    StartSequence(DefaultWeaponAttacking());
    StartSequence(DefaultHealing());
    StartSequence(DefaultSkillsPlay());
}

// Weapon damage grows by the level's strength itself, so a base of 10 at strength 3 becomes 13.
// The other stats grow by a bonus worked out from the strength and the stat's own value. Without a
// level object the strength is 0. It adds to the fields in place, so a second call would scale
// them again.
void EnemyController::FillCharacterStatsUsingMultiCoef() {
    Scene& scene = *GetScene();
    LevelToPreSceneDataBox* level = scene.Find<LevelToPreSceneDataBox>();
    int c = level ? level->EnemyMultiCoefLevel : 0;
    BaseWeaponDamageMin = saved::ClampedSum(BaseWeaponDamageMin, c);
    BaseWeaponDamageMax = saved::ClampedSum(BaseWeaponDamageMax, c);
    XPLevelLoader* xp = scene.Find<XPLevelLoader>();
    // The static formula stands in when the scene has no XPLevelLoader, so the opponent is scaled
    // either way.
    auto bonus = [&](int value) {
        return xp ? xp->GetCharStatsByMultiCoefByManually(c, value) : XPLevelLoader::StatBonus(c, value);
    };
    PlayerHealth = saved::ClampedSum(PlayerHealth, bonus(PlayerHealth));
    PlayerMana = saved::ClampedSum(PlayerMana, bonus(PlayerMana));
    BaseWeaponAddMana = saved::ClampedSum(BaseWeaponAddMana, bonus(BaseWeaponAddMana));
    HealDamageMin = saved::ClampedSum(HealDamageMin, bonus(HealDamageMin));
    HealDamageMax = saved::ClampedSum(HealDamageMax, bonus(HealDamageMax));
}

const Fighter* EnemyController::Opponent() const {
    return PC;
}

// A missing player counts as over here, whereas GetHit and HealRefused in the base class carry on
// without an opponent.
bool EnemyController::BattleOver() const {
    return !PC || PC->PlayerHealth <= 0 || PlayerHealth <= 0;
}

// Queues the camera shake and the hit for the moment the swing lands, then starts the animation.
// The mana is gained at once, whether or not the hit later counts.
void EnemyController::Attack() {
    StartSequence(WeaponSwing::ShakeWhenItLands(*GetScene()));
    StartSequence(WeaponSwing::HitWhenItLands(*this, PC, &PlayerController::BodyAnimator));
    SetAction("attack_index", 1);
    StartSequence(WaitForAttackAnimationEnd());
    AddManaValue(BaseWeaponAddMana);
    PlaySound(&dh::SoundManager::PlayBasicAttackSFX);
}

Sequence EnemyController::DefaultWeaponAttacking() {
    while (!BattleOver()) {
        co_await BattleWait(BattleRecorder::DrawsOf(*this).Range(kWeaponWaitMin, kWeaponWaitMax));
        // Either side may have died during the wait: once the outcome is shown, nothing swings
        // behind its window.
        if (BattleOver())
            break;
        Attack();
    }
}

Sequence EnemyController::DefaultHealing() {
    while (!BattleOver()) {
        co_await BattleWait(BattleRecorder::DrawsOf(*this).Range(kHealWaitMin, kHealWaitMaxExclusive));
        // A heal after the end would climb the bar behind the outcome window.
        if (BattleOver())
            break;
        // A turn the heal rule refuses (full health, too little mana) is skipped, and the timer
        // runs on to the next.
        Heal();
    }
}

// One attempt per run: it draws a skill, waits, then plays it or gives up, and starts a fresh run
// that draws again. The chain ends when the battle is over or the drawn object has no SkillPlayer.
Sequence EnemyController::DefaultSkillsPlay() {
    // Without a skill there is nothing to draw from: the chain simply never runs.
    if (SkillsObjects.empty())
        co_return;
    int index = BattleRecorder::DrawsOf(*this).Range(0, int(SkillsObjects.size()));
    Object* skillObject = SkillsObjects[std::size_t(index)];
    SkillPlayer* skill = skillObject ? skillObject->Get<SkillPlayer>() : nullptr;
    if (!skill)
        co_return;
    // A skill with a reload of 8 is tried after a wait of 6.
    co_await BattleWait(kSkillWaitOfReload * skill->SkillReloadTime);
    if (BattleOver())
        co_return;
    // Mana is checked only after the wait, so what was gained meanwhile counts. Too little costs
    // nothing, and the next run may draw another skill.
    if (PlayerMana < skill->SkillManaPrice) {
        StartSequence(DefaultSkillsPlay());
        co_return;
    }
    MinusManaValue(skill->SkillManaPrice);
    // Clears a weapon or heal parameter still set, so that skill_index is the only one raised.
    ResetAllAnimations();
    if (EnemySkillManager)
        EnemySkillManager->SpawnSkill(skill->SkillKeyCode, "enemy");
    SetAction("skill_index", 1);
    StartSequence(WaitForAttackAnimationEnd());
    StartSequence(DefaultSkillsPlay());
    PlaySound(&dh::SoundManager::PlaySkillSFX);
}

// CheckDeath calls this once, when this fighter falls. The card count goes by this fighter's key
// code, while the experience goes to the player's character.
void EnemyController::TellDefeat() {
    PreferenceStore& store = Runtime::Current().Prefs();
    // The card, the award with its levels, the battle's record, its counters and a case are one
    // change.
    PreferenceGroup rewards(store);
    std::string defeated = saved::CardCountKey(saved::PlayerKeyOf(CharacterKeyCode));
    if (!defeated.empty())
        saved::AddToCount(store, defeated, 1);
    Scene& scene = *GetScene();
    XPLevelLoader* xp = scene.Find<XPLevelLoader>();
    // Without a loader or a player there is no award and no window, but the card counted above
    // stays.
    if (xp && PC) {
        int award = XPLevelLoader::GenerateRandomXPValue(BattleRecorder::DrawsOf(*this));
        int levelsGained = xp->AddCharacterXPByKeyCode(PC->CharacterKeyCode, award);
        if (BattleRecorder* recorder = scene.Find<BattleRecorder>(true))
            recorder->Keep(award);
        if (BattleOutcomeWindows* windows = scene.Find<BattleOutcomeWindows>(true)) {
            // The window's values are set before it opens.
            windows->SetXPLevelInWindows(PC->CharacterKeyCode, award, levelsGained);
            windows->WinWindowOpen(CharacterKeyCode);
        }
    }
}

void EnemyController::RemapReferences(const ReferenceMap& map) {
    FighterInBattle::RemapReferences(map);
    map.Remap(EnemyBodyAnimator);
    map.Remap(SkillsObjects);
}

}  // namespace dh
