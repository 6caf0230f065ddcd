/*
 * Plays a skill as up to three independent timed sequences: shake and animation, damage, and
 * particles. Start looks up both fighters, the camera shake and the animator and draws the damage,
 * so it must run before the first PlayThatSkill. The caller's side, passed along as text, decides
 * the mirroring and who is hit.
 */
#include "game/battle/SkillPlayer.h"

#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/CameraShake.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace dh {

namespace {
constexpr float kParticlesLifetime = 5.0f;
}

void SkillPlayer::Start() {
    Scene* scene = GetScene();
    EC = scene->Find<EnemyController>();
    CS = scene->Find<CameraShake>();
    PC = scene->Find<PlayerController>();
    SkillPlayerAnimator = GetObject().Get<Animator>();
    // Drawn here rather than at each use, so repeated uses hit equally hard.
    SkillDamage = BattleRecorder::DrawsOf(*this).Range(SkillDamageMin, SkillDamageMax);
    IsToSpawnParticles = !SkillParticles.empty();
}

// A side other than the two known ones keeps the last scale, and its damage sequence ends without
// hitting anyone.
void SkillPlayer::PlayThatSkill(const std::string& whoCall) {
    if (whoCall == "player")
        GetObject().localScale = {1, 1, 0};
    else if (whoCall == "enemy")
        GetObject().localScale = {-1, 1, 0};
    StartSequence(WaitToPlaySkill());
    StartSequence(WaitToHitDamageTime(whoCall));
    if (IsToSpawnParticles)
        StartSequence(ParticlesSpawn(whoCall));
}

Sequence SkillPlayer::WaitToPlaySkill() {
    co_await WaitSeconds(WaitToPlaySkillTime);
    if (CS)
        CS->AddShakeDuration(CameraShakeDuration);
    if (SkillPlayerAnimator)
        SkillPlayerAnimator->SetTrigger(SkillKeyCode);
}

// The side is taken by value because the sequence outlives the call that started it, and a
// reference could dangle after the wait.
Sequence SkillPlayer::WaitToHitDamageTime(std::string whoCall) {
    co_await BattleWait(WaitToHitDamage);
    if (whoCall == "player") {
        if (!EC)
            co_return;
        // The flinch is triggered before GetHit, since a deadly hit switches this same animator
        // off.
        if (EC->EnemyBodyAnimator)
            EC->EnemyBodyAnimator->SetTrigger("hit");
        EC->SpawnHitParticle();
        EC->GetHit(SkillDamage);
    } else if (whoCall == "enemy") {
        if (!PC)
            co_return;
        if (PC->BodyAnimator)
            PC->BodyAnimator->SetTrigger("hit");
        PC->GetHit(SkillDamage);
    }
}

Sequence SkillPlayer::ParticlesSpawn(std::string whoCall) {
    co_await WaitSeconds(ParticlesSpawnTime);
    Scene* scene = GetScene();
    for (Object* particles : SkillParticles) {
        if (!particles)
            continue;
        Object& spawned = scene->Create(*particles);
        // Removal is delayed, so the object can still be placed below.
        scene->Destroy(&spawned, kParticlesLifetime);
        // The template's own position is mirrored for the opponent: x of 3 becomes -3, y is kept
        // and z is set to 0.
        Vec3 at = spawned.localPosition;
        if (whoCall == "player")
            spawned.localPosition = {at.x, at.y, 0};
        else if (whoCall == "enemy")
            spawned.localPosition = {-at.x, at.y, 0};
    }
}

// Only the particle templates are authored references to scene objects; the other pointers are
// found in Start.
void SkillPlayer::RemapReferences(const ReferenceMap& map) {
    map.Remap(SkillParticles);
}

}  // namespace dh
