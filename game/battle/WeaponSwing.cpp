/*
 * Adds a short camera shake once a swing has had time to land.
 */
#include "game/battle/WeaponSwing.h"

#include "game/common/CameraShake.h"
#include "platform/core/Scene.h"

namespace dh::WeaponSwing {

namespace {
constexpr float kShake = 0.1f;
}  // namespace

Sequence ShakeWhenItLands(Scene& scene) {
    co_await WaitSeconds(kLandsAfter);
    // Looked up after the wait, so the scene must still exist then.
    if (CameraShake* shake = scene.Find<CameraShake>())
        shake->AddShakeDuration(kShake);
}

}  // namespace dh::WeaponSwing
