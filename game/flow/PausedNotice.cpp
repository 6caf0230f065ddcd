/*
 * Mirrors the window's paused state onto one object by polling it every frame, switching the
 * object only when the two differ.
 */
#include "game/flow/PausedNotice.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace dh {

void PausedNotice::Start() {
    if (Notice)
        Notice->SetActive(false);
}

void PausedNotice::Update() {
    bool paused = Runtime::Current().WindowPaused();
    if (Notice && Notice->ActiveSelf() != paused)
        Notice->SetActive(paused);
}

void PausedNotice::RemapReferences(const ReferenceMap& map) {
    map.Remap(Notice);
}

}  // namespace dh
