/*
 * Keeps a single sending state alive across scene changes, and hands its notice out once.
 */
#include "game/leaderboard/ProgressRun.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace dh {

ProgressRun* ProgressRun::Find(const Scene& scene) {
    return scene.Find<ProgressRun>(true);
}

ProgressRun& ProgressRun::Of(Scene& scene) {
    if (ProgressRun* run = Find(scene))
        return *run;
    Object& holder = scene.NewObject("ProgressRun");
    scene.KeepAcrossScenes(&holder);
    return holder.Add<ProgressRun>();
}

void ProgressRun::Stop(Notice why) {
    stopped_ = true;
    // The first real reason stays: NotOwner after NeedsUpdate changes nothing, while a stop with
    // None leaves room for a later one.
    if (notice_ == Notice::None)
        notice_ = why;
}

ProgressRun::Notice ProgressRun::TakeNotice() {
    if (noticeTaken_ || notice_ == Notice::None)
        return Notice::None;
    noticeTaken_ = true;
    return notice_;
}

}  // namespace dh
