#pragma once
// The box that carries the pre-battle screen's choices (the two fighters and the background)
// into the battle. Only the first box ever created lives on; a box authored into a later scene
// removes itself, and every screen writes into and reads from the survivor.
#include <string>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"

namespace dh {

class DataBox : public Component {
public:
    std::string EnemyCharacterKeyCode;
    std::string PlayerCharacterKeyCode;
    const Picture* BGSprite = nullptr;

    void EarlyStart() override;
};

}  // namespace dh
