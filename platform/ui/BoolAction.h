#pragma once
// The handler type of on/off switches.
#include "platform/ui/ValueAction.h"

namespace dh {
using BoolAction = ValueAction<bool>;
}  // namespace dh
