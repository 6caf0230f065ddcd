#pragma once
// The handler type of text inputs.
#include <string>

#include "platform/ui/ValueAction.h"

namespace dh {
using TextAction = ValueAction<std::string>;
}  // namespace dh
