/*
 * Runs scene changes as timed sequences. The public Load methods only start a sequence and return
 * at once; the sequence checks the build list, fires the transition, waits and then switches.
 * ReloadCurrentScene goes through LoadScene, so a reload shows the same transition.
 */
#include "game/common/LevelLoader.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace dh {

namespace {
bool InBuildList(const std::string& scene) {
    if (Runtime::Current().Scenes().IndexOf(scene) >= 0)
        return true;
    Log::Write("LevelLoader: there is no scene '" + scene + "' to open");
    return false;
}

bool InBuildList(int index) {
    if (index >= 0 && index < Runtime::Current().Scenes().SceneCount())
        return true;
    Log::Write("LevelLoader: there is no scene with build index " + std::to_string(index) + " to open");
    return false;
}
}  // namespace

void LevelLoader::LoadScene(std::string scene) {
    StartSequence(LoadSceneTime(std::move(scene)));
}

void LevelLoader::LoadSceneWithOwnTime(std::string scene, float time) {
    StartSequence(LoadSceneOwnTime(std::move(scene), time));
}

void LevelLoader::LoadSceneByIndex(int index) {
    StartSequence(LoadSceneTimeByIndex(index));
}

void LevelLoader::ReloadCurrentScene() {
    LoadScene(GetCurrentSceneName());
}

std::string LevelLoader::GetCurrentSceneName() const {
    return Runtime::Current().Scenes().ActiveSceneName();
}

int LevelLoader::GetCurrentSceneIndex() const {
    return Runtime::Current().Scenes().ActiveSceneIndex();
}

// Without an animator nothing is played, but the callers still wait TransitionTime before
// switching.
void LevelLoader::FireTransition() {
    if (Transition)
        Transition->SetTrigger("start");
}

// The name is taken by value because the sequence keeps using it after the wait, when a caller's
// string may be gone.
Sequence LevelLoader::LoadSceneTime(std::string scene) {
    if (!InBuildList(scene))
        co_return;
    FireTransition();
    co_await WaitSeconds(TransitionTime);
    Runtime::Current().Scenes().LoadScene(scene);
}

// The two waits add up: a time of 4.1 with a TransitionTime of 1 switches after about 5.1 seconds.
// The name is checked before the first wait, so a bad one is logged straight away.
Sequence LevelLoader::LoadSceneOwnTime(std::string scene, float time) {
    if (!InBuildList(scene))
        co_return;
    co_await WaitSeconds(time);
    FireTransition();
    co_await WaitSeconds(TransitionTime);
    Runtime::Current().Scenes().LoadScene(scene);
}

Sequence LevelLoader::LoadSceneTimeByIndex(int index) {
    if (!InBuildList(index))
        co_return;
    FireTransition();
    co_await WaitSeconds(TransitionTime);
    Runtime::Current().Scenes().LoadScene(index);
}

void LevelLoader::RemapReferences(const ReferenceMap& map) {
    map.Remap(Transition);
}

}  // namespace dh
