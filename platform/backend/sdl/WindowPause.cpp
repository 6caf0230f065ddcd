/*
 * Folds both window flags into one pause state, so minimising an already unfocused window reports
 * nothing.
 */
#include "platform/backend/sdl/WindowPause.h"

#include "platform/core/Log.h"

namespace dh {

bool WindowPause::Update(bool minimised, bool focused) {
    bool paused = minimised || !focused;
    if (paused == paused_)
        return false;
    paused_ = paused;
    Log::Write(paused_ ? "Game paused" : "Game resumed");
    return true;
}

}  // namespace dh
