#pragma once
// "Paused" over a screen while its window stands still (minimised, hidden or out of focus), so
// that a player coming back sees why nothing moved. The battle has a pause window of its own.
#include "platform/core/Component.h"

namespace dh {

class PausedNotice : public Component {
public:
    // --- authored with the scene: shown only while the window is paused.
    Object* Notice = nullptr;

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
