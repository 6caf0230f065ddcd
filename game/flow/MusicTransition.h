#pragma once
// The one music-transition object of the run: the first to start stays across scene switches
// and every copy that comes with a later scene removes itself. Its animator's "fadeOut" and
// "fadeIn" states turn the open scene's music down and up again (the scene loader's way out
// fades the music with the picture).
#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"

namespace dh {

class Animator;

class MusicTransition : public Component {
public:
    Animator* MusicAnimator = nullptr;

    // The one kept for the run; empty until the first one starts and again once it is gone. One
    // per thread, as the runtime it lives in (a server's replays run in several at once).
    static thread_local MusicTransition* instance;

    MusicTransition() = default;
    MusicTransition(const MusicTransition& other) : Component(other), MusicAnimator(other.MusicAnimator) {}
    ~MusicTransition() override;

    void FadeInMusic();
    void FadeOutMusic();
    // For the animator's states: moves the open scene's music to `volume` (0..1) over
    // MusicFadeSeconds.
    void FadeSceneMusicTo(float volume);
    static constexpr float MusicFadeSeconds = 0.5f;

    void EarlyStart() override;
    int ExecutionOrder() const override { return startup::kMusicTransition; }
    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
