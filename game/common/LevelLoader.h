#pragma once
// The one way the player changes screens: fires the scene's transition animation ("start"),
// waits the scene's transition time and then switches. Every scene that leads elsewhere holds
// one; callers find it by type, buttons call it with a scene name or build index. A load in
// progress is only a running sequence, so it ends with the scene, and two loads run side by
// side until the first switch ends both.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class Animator;

class LevelLoader : public Component {
    // The scene's transition; firing its trigger "start" plays the way out.
    Animator* Transition = nullptr;

public:
    // Seconds between "start" and the switch.
    float TransitionTime = 0;

    LevelLoader() = default;
    LevelLoader(Animator* transition, float transitionTime)
        : Transition(transition), TransitionTime(transitionTime) {}

    void LoadScene(std::string scene);
    // Waits `time` first, showing nothing, then loads as LoadScene does.
    void LoadSceneWithOwnTime(std::string scene, float time);
    void LoadSceneByIndex(int index);
    // Builds the open scene anew; only the objects kept across scenes stay.
    void ReloadCurrentScene();
    std::string GetCurrentSceneName() const;
    // The open scene's, never that of a scene being loaded.
    int GetCurrentSceneIndex() const;

    // The sequences behind the operations; starting one on the loader is the same as calling
    // its operation. A name or index that is not in the build list is refused with a log line
    // before anything is shown, so the screen never fades out into a scene that cannot open.
    Sequence LoadSceneTime(std::string scene);
    Sequence LoadSceneOwnTime(std::string scene, float time);
    Sequence LoadSceneTimeByIndex(int index);

    Animator* GetTransition() const { return Transition; }
    void RemapReferences(const ReferenceMap& map) override;

private:
    void FireTransition();
};

}  // namespace dh
