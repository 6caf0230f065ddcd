/*
 * Moves the camera by a random offset each frame while shakeDuration lasts. Each offset starts
 * from the rest position captured on enabling, not from the last shaken one, so the camera can't
 * drift.
 */
#include "game/common/CameraShake.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace dh {

namespace {
constexpr float kLongestShakeThatGrows = 1.5f;
}

void CameraShake::EarlyStart() {
    if (!camTransform)
        camTransform = &GetObject();
}

// Repeats the fallback of EarlyStart because the transform is dereferenced here.
void CameraShake::OnEnabled() {
    if (!camTransform)
        camTransform = &GetObject();
    originalPos = camTransform->localPosition;
}

void CameraShake::Update() {
    if (shakeDuration > 0) {
        camTransform->localPosition = originalPos + Random::InsideUnitSphere() * shakeAmount;
        shakeDuration -= Time::DeltaTime() * decreaseFactor;
    } else {
        shakeDuration = 0;
        camTransform->localPosition = originalPos;
    }
}

// The limit is tested before adding: with 1.4 seconds left, adding 1 gives 2.4, and further calls
// are ignored until less than 1.5 remains.
void CameraShake::AddShakeDuration(float value) {
    if (shakeDuration < kLongestShakeThatGrows)
        shakeDuration += value;
}

}  // namespace dh
