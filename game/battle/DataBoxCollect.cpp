/*
 * Carries the choices held by the DataBox into the battle scene and then asks CharactersData to
 * spawn the fighters.
 */
#include "game/battle/DataBoxCollect.h"

#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"

namespace dh {

void DataBoxCollect::EarlyStart() {
    Scene& scene = *GetScene();
    DataBox* box = scene.Find<DataBox>(true);
    CharactersData* characters = scene.Find<CharactersData>(true);
    // Both are needed: without either, no fighter is spawned and the log line is the only sign.
    if (!box || !characters) {
        Log::Write("Battle cannot start: the scene has no DataBox or no CharactersData");
        return;
    }
    EnemyCharacterKeyCode = box->EnemyCharacterKeyCode;
    PlayerCharacterKeyCode = box->PlayerCharacterKeyCode;
    BGSprite = box->BGSprite;
    if (BGImage)
        BGImage->sprite = BGSprite;
    // The player's key goes first; both are strings, so swapping them would still compile.
    characters->SpawnTwoCharacters(PlayerCharacterKeyCode, EnemyCharacterKeyCode);
}

void DataBoxCollect::RemapReferences(const ReferenceMap& map) {
    map.Remap(BGImage);
}

}  // namespace dh
