#pragma once
// Where things stand in the battle's world (12.8 × 7.2 units, y up, centre 0): the two fighters'
// feet, the height of their bodies, and the points a skill's effect travels between. The
// templates, the skill animations and the particle positions are all laid out from here.
#include "platform/core/Vec.h"

namespace dh {

struct BattleStage {
    static constexpr float FighterX = 3.4f;             // the player at -FighterX, the opponent at +FighterX
    static constexpr float FeetY = -2.0f;               // the ground line, above the action buttons
    static constexpr Vec2 BodySize{2.4f, 3.6f};         // 256 × 384 art at 100 units per 1024 px
    static constexpr float BodyCentreAboveFeet = 1.8f;  // hit particles appear at the body's centre
    static constexpr float CasterHandX = -2.5f;         // where a projectile leaves, player side
    static constexpr float TargetX = 3.3f;              // where a skill lands, player side
    static constexpr float TargetY = FeetY + BodyCentreAboveFeet;
};

}  // namespace dh
