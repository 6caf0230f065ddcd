#pragma once
// The battle's bars: a fighter's health or mana shown as a filled bar with the current value over
// the maximum ("75 / 120"). Both kinds draw the same way; they stay two classes so that each
// fighter finds the right one by type as well as by tag. A bar keeps no state: every call
// replaces what was shown.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

class ValueBar : public Component {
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

class HealthBar final : public ValueBar {};

class ManaBar final : public ValueBar {};

}  // namespace dh
