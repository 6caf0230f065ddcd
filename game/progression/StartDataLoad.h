#pragma once
// The main menu's data step, first of everything the menu does when it opens: runs the one-time
// wipe, keeps the starting character opened and makes sure a fighter is selected. A selection
// that names no character of the catalogue (an old or damaged store) goes back to the starting
// character, so that no screen is left without a fighter.
#include "platform/core/Component.h"

namespace dh {

class StartDataLoad : public Component {
public:
    void EarlyStart() override;
    // Before every other start-up work of the menu: the wipe must come before the first writes
    // of the settings, language and identity, and the selection before the panel reads it.
    int ExecutionOrder() const override { return -1000; }
};

}  // namespace dh
