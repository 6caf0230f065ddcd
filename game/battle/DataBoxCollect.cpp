#include "game/battle/DataBoxCollect.h"

#include "game/battle/BattleRecorder.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"

namespace dh {

void DataBoxCollect::EarlyStart() {
    Scene& scene = *GetScene();
    DataBox* box = scene.Find<DataBox>(true);
    CharactersData* characters = scene.Find<CharactersData>(true);
    if (!box || !characters) {
        Log::Write("Battle cannot start: the scene has no DataBox or no CharactersData");
        return;
    }
    EnemyCharacterKeyCode = box->EnemyCharacterKeyCode;
    PlayerCharacterKeyCode = box->PlayerCharacterKeyCode;
    BGSprite = box->BGSprite;
    if (BGImage)
        BGImage->sprite = BGSprite;
    if (BattleRecorder* recorder = scene.Find<BattleRecorder>(true)) {
        const LevelToPreSceneDataBox* level = scene.Find<LevelToPreSceneDataBox>(true);
        // The pre-battle screen hands over its progress number with the seed drawn from it. A
        // battle opened without that screen (a developer's shortcut, a simulation) draws its seed
        // from the game's generator and is no progress event: nobody could check its opponent.
        std::optional<std::uint64_t> number = box->ProgressNumber;
        std::uint64_t seed = box->BattleSeed ? *box->BattleSeed : Runtime::Current().Rng().Next64();
        if (number && !box->BattleSeed)
            seed = ProgressSeedOfSave(Runtime::Current().Prefs(), *number);
        // A seed and a number are for one battle: the next one needs its own.
        box->BattleSeed.reset();
        box->ProgressNumber.reset();
        recorder->Begin(seed, PlayerCharacterKeyCode,
                        Runtime::Current().Prefs().ReadInt(saved::LevelKey(PlayerCharacterKeyCode)),
                        EnemyCharacterKeyCode, level ? level->EnemyMultiCoefLevel : 0, number,
                        level ? level->LevelIndex : 0);
    }
    characters->SpawnTwoCharacters(PlayerCharacterKeyCode, EnemyCharacterKeyCode);
}

void DataBoxCollect::RemapReferences(const ReferenceMap& map) {
    map.Remap(BGImage);
}

}  // namespace dh
