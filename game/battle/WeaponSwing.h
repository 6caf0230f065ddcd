#pragma once
// The landing of a weapon swing, the same for both fighters: a fixed time after the swing starts
// the camera shakes a little, and the fighter on the other side flinches, sparks and takes a hit
// in the swinging fighter's damage range. Both are sequences the swinging fighter starts.
#include "game/battle/BattleRecorder.h"
#include "game/common/Fighter.h"
#include "platform/anim/Animator.h"
#include "platform/core/Sequence.h"

namespace dh {

class Scene;

namespace WeaponSwing {

// From the swing's start to the moment it lands.
inline constexpr double kLandsAfter = 0.225;

// Shakes the scene's camera as the swing lands.
Sequence ShakeWhenItLands(Scene& scene);

// As the swing lands: the target's `flinch` animator gets "fast_hit", the target sparks and is
// hit for a draw in `by`'s weapon damage range, as it stands then. A missing target is no hit.
template <class Target>
Sequence HitWhenItLands(const Fighter& by, Target* target, Animator* Target::*flinch) {
    co_await BattleWait(kLandsAfter);
    if (!target)
        co_return;
    if (Animator* animator = target->*flinch)
        animator->SetTrigger("fast_hit");
    target->SpawnHitParticle();
    target->GetHit(BattleRecorder::DrawsOf(by).Range(by.BaseWeaponDamageMin, by.BaseWeaponDamageMax));
}

}  // namespace WeaponSwing
}  // namespace dh
