#pragma once
// The battle's pause: its button, Escape, or the window losing focus or being hidden open the
// pause window and hold game time still; Resume lets it run on. Leave goes to the level map and
// counts for nothing: no loss, no experience, no battle in the counts. A loss here still gives a
// little experience, so counting a walk-out as one would pay for leaving at once; and nothing in
// the game punishes a loss, so counting nothing gives a leaver no gain over fighting it out. Once
// the battle is over (the outcome window is up) there is nothing to pause.
#include "platform/core/Component.h"

namespace dh {

class BattlePause : public Component {
public:
    // --- authored with the scene
    Object* PauseWindow = nullptr;

    bool Paused() const { return paused_; }
    void Pause();
    void Resume();
    // To the level map at once; nothing about this battle is written.
    void Leave();

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    bool BattleOver() const;
    bool paused_ = false;
};

}  // namespace dh
