#pragma once
// Starts the scene's music when its scene opens, if music is switched on, and follows the music
// switch at once: off fades the music out, on fades it in again.
#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class AudioSource;

class MusicManager : public Component {
public:
    AudioSource* MainAudioSource = nullptr;

    void EarlyStart() override;
    // The stored music switch changed: starts or stops the music to match it, with the source's
    // fades. Music already playing (or already silent) is left as it is.
    void FollowMusicSwitch();
    int ExecutionOrder() const override { return startup::kSceneMusic; }
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
