/*
 * Keeps one level box across scenes: the first box found is kept, and any other destroys its own
 * object on EarlyStart.
 */
#include "game/common/LevelToPreSceneDataBox.h"

#include "platform/core/Scene.h"

namespace dh {

void LevelToPreSceneDataBox::EarlyStart() {
    Scene* scene = GetScene();
    if (!scene)
        return;
    std::vector<LevelToPreSceneDataBox*> boxes = scene->FindAll<LevelToPreSceneDataBox>(true);
    if (boxes.size() > 1 && boxes.front() != this) {
        scene->Destroy(&GetObject());
        return;
    }
    scene->KeepAcrossScenes(&GetObject());
}

}  // namespace dh
