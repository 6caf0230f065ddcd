#pragma once
// The box that carries the pre-battle screen's choices (the two fighters and the background)
// into the battle. Only the first box ever created lives on; a box authored into a later scene
// removes itself, and every screen writes into and reads from the survivor.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"

namespace dh {

class DataBox : public Component {
public:
    std::string EnemyCharacterKeyCode;
    std::string PlayerCharacterKeyCode;
    const Picture* BGSprite = nullptr;
    // The seed of the battle's own random stream; when none is given the battle draws one from
    // the game's generator as it starts. A replay gives the recorded one.
    std::optional<std::uint64_t> BattleSeed;

    void EarlyStart() override;
};

}  // namespace dh
