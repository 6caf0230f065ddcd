#include "scenes/SceneList.h"

#include "platform/core/SceneManager.h"

namespace dh {

void RegisterGameScenes(SceneManager& scenes) {
    // Build indices follow this order; scenes that are authored later are appended.
    (void)scenes;
}

}  // namespace dh
