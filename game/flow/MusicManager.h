#pragma once
// Starts the scene's music when its scene opens, if music is switched on. Switching music off
// stops nothing that plays; the next scene's manager then stays silent.
#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class AudioSource;

class MusicManager : public Component {
public:
    AudioSource* MainAudioSource = nullptr;

    void EarlyStart() override;
    int ExecutionOrder() const override { return startup::kSceneMusic; }
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
