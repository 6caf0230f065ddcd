#pragma once
// Shows a fighter's mana as a filled bar with the current value over the maximum ("75 / 120").
// It keeps no state: every call replaces what was shown.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

class ManaBar : public Component {
public:
    Image* BarSprite = nullptr;
    Text* BarValueText = nullptr;

    // A maximum of 0 shows an empty bar rather than dividing by it.
    void ChangeBarFill(int max, int curr);

    void RemapReferences(const ReferenceMap& map) override {
        map.Remap(BarSprite);
        map.Remap(BarValueText);
    }
};

}  // namespace dh
