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
    // The seed of the battle's own random stream; a replay gives the recorded one. When neither a
    // seed nor a number is given the battle takes a progress number as it starts and is seeded
    // from it.
    std::optional<std::uint64_t> BattleSeed;
    // The progress number the pre-battle screen took for this battle (its seed is that number's
    // ProgressSeed); a battle opened without one takes its own as it starts.
    std::optional<std::uint64_t> ProgressNumber;

    void EarlyStart() override;
};

}  // namespace dh
