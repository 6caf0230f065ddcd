#pragma once
// The main menu's data step, first of everything the menu does when it opens: runs the one-time
// wipe, keeps the starting character opened and makes sure a fighter is selected. A selection
// that names no character of the catalogue (an old or damaged store) goes back to the starting
// character, so that no screen is left without a fighter.
#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"

namespace dh {

class StartDataLoad : public Component {
public:
    void EarlyStart() override;
    int ExecutionOrder() const override { return startup::kDataStep; }
};

}  // namespace dh
