/*
 * Sends the hiding at start and later changes through one setter, which does nothing when no
 * window object is assigned.
 */
#include "game/flow/SettingsWindow.h"

#include "platform/core/Object.h"

namespace dh {

void SettingsWindow::SetSettingsWindowObject(bool set) {
    if (SettingsWindowObject)
        SettingsWindowObject->SetActive(set);
}

void SettingsWindow::Start() {
    SetSettingsWindowObject(false);
}

}  // namespace dh
