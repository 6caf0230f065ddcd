#pragma once
// Reads the leaderboard when its screen opens: the top list and the player's own position, side
// by side, each handed to the screen's LBSceneFill when it ends ("-" when it failed). A read that
// is still out when the screen closes ends with it and its answer is dropped.
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class DataReceive : public Component {
public:
    // Starts both reads.
    void Start() override;

    Sequence GetWWWLeadorboard();
    Sequence GetWWWYourProfileLB();
};

}  // namespace dh
