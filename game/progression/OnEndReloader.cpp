/*
 * Closes the outcome windows and tops up the shake at once, then lets a sequence wait 2.5 seconds,
 * put a fresh progress number in the DataBox and load the active scene again by name.
 */
#include "game/progression/OnEndReloader.h"

#include "game/common/CameraShake.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/ProgressEvent.h"
#include "game/progression/EndWindows.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {

void OnEndReloader::OnEndReload() {
    if (EndWindows* windows = GetScene()->Find<EndWindows>(true))
        windows->CloseAll();
    if (CameraShake* shake = GetScene()->Find<CameraShake>(true)) {
        // A shake with 0.5 left becomes 2.5; one with 1.5 or more stays as it is.
        if (shake->shakeDuration < 1.5f)
            shake->shakeDuration += 2.0f;
    }
    StartSequence(ReloadAfterPause());
}

Sequence OnEndReloader::ReloadAfterPause() {
    co_await WaitSeconds(2.5);
    Scene& scene = *GetScene();
    DataBox* box = scene.Find<DataBox>(true);
    const CharactersData* characters = scene.Find<CharactersData>(true);
    // Taken before the load, and only with a box to hold it.
    if (box && characters)
        box->ProgressNumber = TakeProgressNumber(Runtime::Current().Prefs(), characters->PlayerKeyCodes());
    SceneManager& scenes = Runtime::Current().Scenes();
    scenes.LoadScene(scenes.ActiveSceneName());
}

}  // namespace dh
