/*
 * Extends a short camera shake, then reloads the active scene after 2.5 seconds, with or without a
 * shake.
 */
#include "game/progression/OnEndReloader.h"

#include "game/common/CameraShake.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {

void OnEndReloader::OnEndReload() {
    if (CameraShake* shake = GetScene()->Find<CameraShake>(true)) {
        // A duration of 1.0 becomes 3.0, while 1.5 stays as it is.
        if (shake->shakeDuration < 1.5f)
            shake->shakeDuration += 2.0f;
    }
    StartSequence(ReloadAfterPause());
}

Sequence OnEndReloader::ReloadAfterPause() {
    co_await WaitSeconds(2.5);
    SceneManager& scenes = Runtime::Current().Scenes();
    scenes.LoadScene(scenes.ActiveSceneName());
}

}  // namespace dh
