#include "platform/ui/Button.h"

#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace dh {

bool Button::IsInteractable() const {
    return interactable && Enabled() && ObjectPtr() && GetObject().ActiveInHierarchy();
}

bool Button::Press() {
    if (!IsInteractable())
        return false;
    // A handler may add or remove handlers; the press runs those that were there when it began.
    std::vector<Action> handlers = onClick;
    for (const Action& action : handlers)
        action();
    return true;
}

Color Button::CurrentTint() const {
    if (!interactable)
        return disabledColor;
    if (held_)
        return pressedColor;
    return normalColor;
}

void Button::RemapReferences(const ReferenceMap& map) {
    map.Remap(targetGraphic);
    for (Action& a : onClick)
        a.RemapReferences(map);
}

}  // namespace dh
