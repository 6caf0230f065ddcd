#pragma once
// An on/off switch. A tap flips it and tells the handlers; code sets its state without telling
// anyone (settings restored from the store must not echo back into it). `graphic` is shown only
// while the switch is on; `targetGraphic` gets the disabled tint like a button's.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec.h"
#include "platform/ui/BoolAction.h"

namespace dh {

class Image;

class Toggle : public Component {
public:
    bool isOn = false;
    bool interactable = true;
    std::vector<BoolAction> onValueChanged;
    Image* graphic = nullptr;
    Image* targetGraphic = nullptr;
    Color disabledColor{0.55f, 0.55f, 0.55f, 0.6f};

    void SetIsOnWithoutNotify(bool on) { isOn = on; }
    // Sets the state; the handlers run when it changes.
    void SetIsOn(bool on);
    // What a tap does; false when inactive, disabled or not interactable.
    bool Flip();
    bool IsInteractable() const;
    void AddListener(BoolAction action) { onValueChanged.push_back(std::move(action)); }

    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
