#pragma once
// The help screen's play button: remembers that the player has read how to play.
#include "platform/core/Component.h"

namespace dh {

class HelpSceneManager : public Component {
public:
    void PlayButtonClicked();
};

}  // namespace dh
