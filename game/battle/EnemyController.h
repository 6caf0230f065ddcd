#pragma once
// The opponent: the player's fighter's twin, with the same health, mana, weapon, heal and death,
// but it plays by itself. Three timed sequences run side by side until one fighter is dead: a
// weapon loop, a heal loop and a chain of skill attempts over three skills drawn at random. Its
// stats are raised by the strength of the map level, and its death is the player's win. It keeps
// its twin's field names, so its own health and mana are in PlayerHealth and PlayerMana.
#include <string>
#include <vector>

#include "game/battle/FighterInBattle.h"

namespace dh {

class PlayerController;
class SkillsManager;

class EnemyController : public FighterInBattle<Fighter> {
public:
    // Triggers "fast_hit" and "hit"; fired by the player's side.
    Animator* EnemyBodyAnimator = nullptr;
    // The skill objects the opponent can play, filled by EnemySkillsFiller.
    std::vector<Object*> SkillsObjects;

    // Before the player's fighter starts.
    void OwnStart() override;
    // Starts its weapon, heal and skill loops (once): at its start, or at the end of the
    // battle's countdown where there is one.
    void BeginFighting();
    void Attack();

    void RemapReferences(const ReferenceMap& map) override;

protected:
    bool PlayersSide() const override { return false; }
    const Fighter* Opponent() const override;
    Animator* Flinching() const override { return EnemyBodyAnimator; }
    void TellDefeat() override;

private:
    void FillCharacterStatsUsingMultiCoef();
    bool fighting_ = false;
    Sequence DefaultWeaponAttacking();
    Sequence DefaultHealing();
    Sequence DefaultSkillsPlay();
    bool BattleOver() const;

    PlayerController* PC = nullptr;
    SkillsManager* EnemySkillManager = nullptr;
};

}  // namespace dh
