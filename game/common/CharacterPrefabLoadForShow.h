#pragma once
// Stands a display copy of the selected character on the main menu. The copy only shows: it is
// never started as a fighter.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class CharacterPrefabLoadForShow : public Component {
public:
    // Where the copy stands; its units are a hundred and tenth of the battle's.
    Object* MainCanvas = nullptr;
    // The copy made by the last LoadCharacterPrefab.
    Object* OnScreenCharObject = nullptr;

    // Creates the copy of the player template of `charKeyCode`; nothing when there is none.
    void LoadCharacterPrefab(const std::string& charKeyCode);

    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
