#pragma once
// The level the player opened on the map, carried to the pre-battle screen, the opponent's
// stat scaling and the outcome windows. Like the battle box, only the first box ever created
// lives on and keeps what the map wrote last.
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"

namespace dh {

class LevelToPreSceneDataBox : public Component {
public:
    // Player key codes of the level's characters, in the level's order.
    std::vector<std::string> EnemyCharacterKeyCode;
    std::vector<const Picture*> BGSprites;
    // The level's strength: the opponents' level index.
    int EnemyMultiCoefLevel = 0;
    // The level's place on the map, for the battle's progress event.
    int LevelIndex = 0;
    bool WasLevelOpened = false;

    void EarlyStart() override;
};

}  // namespace dh
