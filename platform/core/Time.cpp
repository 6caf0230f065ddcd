/*
 * Stops the program with a log line when no clock is installed.
 */
#include "platform/core/Time.h"

#include <cstdlib>

#include "platform/core/Log.h"

namespace dh {

void Time::NoClock() {
    Log::Write("No runtime is running");
    std::abort();
}

}  // namespace dh
