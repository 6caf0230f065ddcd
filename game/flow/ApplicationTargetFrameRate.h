#pragma once
// Asks for 60 frames a second when its scene opens.
#include "platform/core/Component.h"

namespace dh {

class ApplicationTargetFrameRate : public Component {
public:
    void EarlyStart() override;
};

}  // namespace dh
