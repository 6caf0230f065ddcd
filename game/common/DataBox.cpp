#include "game/common/DataBox.h"

#include "platform/core/Scene.h"

namespace dh {

void DataBox::EarlyStart() {
    Scene* scene = GetScene();
    if (!scene)
        return;
    // Kept objects come first in a scene, so the first box found is the one that arrived first.
    // Comparing with it rather than only counting keeps one box even when two are authored side
    // by side.
    std::vector<DataBox*> boxes = scene->FindAll<DataBox>(true);
    if (boxes.size() > 1 && boxes.front() != this) {
        scene->Destroy(&GetObject());
        return;
    }
    scene->KeepAcrossScenes(&GetObject());
}

}  // namespace dh
