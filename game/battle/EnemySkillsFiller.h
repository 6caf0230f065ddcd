#pragma once
// Gives the opponent its three skills when the battle starts: three different skill objects of
// the opponent side's manager (the one on this filler's object), drawn at random whatever the
// character is.
#include "platform/core/Component.h"

namespace dh {

class EnemySkillsFiller : public Component {
public:
    // With fewer than three skill objects the opponent gets as many as there are.
    void StartFilling();
};

}  // namespace dh
