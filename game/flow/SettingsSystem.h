#pragma once
// The sound-effect and music switches. On a fresh installation it switches both on; each start
// shows what the store holds, a moment after the scene opens; a press of a switch flips its
// stored value exactly once, and the switch then shows the stored value.
#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class Toggle;

class SettingsSystem : public Component {
public:
    Toggle* SoundsToggle = nullptr;
    Toggle* MusicToggle = nullptr;

    void ChangeSoundsToggle();
    void ChangeMusicToggle();

    // What the switches call when the player flips them; the new state they report is not used,
    // the stored value decides.
    void SoundsToggleChanged(bool) { ChangeSoundsToggle(); }
    void MusicToggleChanged(bool) { ChangeMusicToggle(); }

    // First-start defaults, after the main menu's data step and before the music looks at them.
    void EarlyStart() override;
    void Start() override;
    int ExecutionOrder() const override { return startup::kSettingsDefaults; }
    void RemapReferences(const ReferenceMap& map) override;

private:
    Sequence BugFixingLowWait();
    void OnStartWithLowWait();
};

}  // namespace dh
