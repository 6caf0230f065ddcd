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

void CameraShake::OnEnabled() {
    if (!camTransform)
        camTransform = &GetObject();
    originalPos = camTransform->localPosition;
}

void CameraShake::Update() {
    if (shakeDuration > 0) {
        Vec3 offset = Random::InsideUnitSphere() * shakeAmount;
        camTransform->localPosition = originalPos + offset;
        MoveAlsoShaken(offset);
        shakeDuration -= Time::DeltaTime() * decreaseFactor;
    } else {
        shakeDuration = 0;
        camTransform->localPosition = originalPos;
        MoveAlsoShaken({0, 0, 0});
    }
}

void CameraShake::MoveAlsoShaken(Vec3 cameraOffset) {
    // The camera moving right and up makes the world go left and down; canvas y points down.
    Vec3 shift{-cameraOffset.x * pixelsPerUnit, cameraOffset.y * pixelsPerUnit, 0};
    for (Object* o : alsoShaken) {
        if (o)
            o->localPosition = shift;
    }
}

void CameraShake::AddShakeDuration(float value) {
    if (shakeDuration < kLongestShakeThatGrows)
        shakeDuration += value;
}

}  // namespace dh
