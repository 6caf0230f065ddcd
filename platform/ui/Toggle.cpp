/*
 * Guards and reports a switch's state: a tap enters through Flip, which refuses it when
 * IsInteractable fails and otherwise passes the opposite state to SetIsOn.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace dh {

bool Toggle::IsInteractable() const {
    return interactable && Enabled() && ObjectPtr() && GetObject().ActiveInHierarchy();
}

void Toggle::SetIsOn(bool on) {
    if (isOn == on)
        return;
    isOn = on;
    // The loop walks a copy, so a handler may add listeners without invalidating it.
    std::vector<BoolAction> handlers = onValueChanged;
    for (const BoolAction& h : handlers)
        h(isOn);
}

bool Toggle::Flip() {
    if (!IsInteractable())
        return false;
    SetIsOn(!isOn);
    return true;
}

void Toggle::RemapReferences(const ReferenceMap& map) {
    map.Remap(graphic);
    map.Remap(targetGraphic);
    for (BoolAction& a : onValueChanged)
        a.RemapReferences(map);
}

}  // namespace dh
