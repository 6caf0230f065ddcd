#pragma once
// The one-time wipe: the first main menu start on a device deletes everything the store holds
// for the game, then remembers that it did.
#include "platform/core/Component.h"

namespace dh {

class ResetPlayerPrefs : public Component {
public:
    void ClearAllPlayerPrefsData();
};

}  // namespace dh
