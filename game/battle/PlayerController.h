#pragma once
// The player's fighter. It never acts by itself: the action buttons order its weapon attack, heal
// and skill, the opponent's weapon and skills hit it, and its health reaching 0 ends the battle
// as a loss, which still awards its character a little experience. When the battle starts it
// scales its stats by the character's saved level; its template's values stay as authored.
#include <string>
#include <vector>

#include "game/battle/FighterInBattle.h"

namespace dh {

class EnemyController;
class XPLevelLoader;

class PlayerController : public FighterInBattle<PlayerFighter> {
public:
    // --- authored on the template
    // Triggers "fast_hit" and "hit"; fired by the opponent's side.
    Animator* BodyAnimator = nullptr;

    // After the opponent has started.
    void OwnStart() override;
    void Attack();
    void Skill();
    // For the fighter's animations and the action buttons: returns the action parameters to rest
    // half a second later.
    void ForAnimationEnd();

    void RemapReferences(const ReferenceMap& map) override;

protected:
    bool PlayersSide() const override { return true; }
    const Fighter* Opponent() const override;
    Animator* Flinching() const override { return BodyAnimator; }
    void TellDefeat() override;

private:
    EnemyController* EC = nullptr;
    XPLevelLoader* xpLevelLoader = nullptr;
};

}  // namespace dh
