#pragma once
// Shakes the battle camera for a stretch of time that attacks and skills lengthen. While time is
// left the camera trembles around its rest position in all three axes; it returns exactly to
// rest in the first frame that finds the time used up.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Vec.h"

namespace dh {

class CameraShake : public Component {
public:
    // The shaken transform; the component's own object when not authored.
    Object* camTransform = nullptr;
    float shakeDuration = 0;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
    Vec3 originalPos;

    // Adds `value` seconds only while less than 1.5 seconds of shaking are left.
    void AddShakeDuration(float value);

    void EarlyStart() override;
    void OnEnabled() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override { map.Remap(camTransform); }
};

}  // namespace dh
