#pragma once
// Starts the battle: reads the pre-battle screen's choices from the DataBox, shows the
// background and has the character catalogue create and start both fighters. It acts in the
// early moment, so the skill buttons are filled before the buttons begin their countdowns.
#include <string>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class Image;

class DataBoxCollect : public Component {
public:
    // The battle scene's background image; authored with the scene.
    Image* BGImage = nullptr;

    void EarlyStart() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    std::string EnemyCharacterKeyCode;
    std::string PlayerCharacterKeyCode;
    const Picture* BGSprite = nullptr;
};

}  // namespace dh
