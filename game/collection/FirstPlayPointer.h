#pragma once
// On the level map of a player who has not fought yet, a bobbing "Start here!" over the first
// stage, so that the first PLAY leads somewhere.
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class FirstPlayPointer : public Component {
public:
    // --- authored with the scene
    Object* Pointer = nullptr;
    float BobPixels = 10;
    float BobSeconds = 0.9f;

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    Vec2 rest_;
    float t_ = 0;
};

}  // namespace dh
