/*
 * Passes one fixed frame-rate target to the platform in the early-start step.
 */
#include "game/flow/ApplicationTargetFrameRate.h"

#include "platform/core/Time.h"

namespace dh {

void ApplicationTargetFrameRate::EarlyStart() {
    Time::SetTargetFrameRate(60);
}

}  // namespace dh
