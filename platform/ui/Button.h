#pragma once
// A tappable widget. A tap (pointer down and up on the same button), a bound key or a script's
// click all come through Press(), which runs the handlers only while the button is shown and
// interactable. The target graphic is tinted to show the pressed and disabled looks; the tint
// multiplies the image's own colour at drawing time and never overwrites it.
#include <vector>

#include "platform/core/Action.h"
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Image;

class Button : public Component {
public:
    bool interactable = true;
    std::vector<Action> onClick;
    Image* targetGraphic = nullptr;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};
    Color disabledColor{0.55f, 0.55f, 0.55f, 0.6f};

    // What a tap does. Returns false (and runs nothing) when the object is inactive in the
    // hierarchy, the component disabled or the button not interactable.
    bool Press();
    bool IsInteractable() const;
    void AddListener(Action action) { onClick.push_back(std::move(action)); }

    // Held down by a pointer right now (input sets it; drawing reads it).
    bool Held() const { return held_; }
    void SetHeld(bool held) { held_ = held; }
    Color CurrentTint() const;

    void RemapReferences(const ReferenceMap& map) override;

private:
    bool held_ = false;
};

}  // namespace dh
