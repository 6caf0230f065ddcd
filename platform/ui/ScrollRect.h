#pragma once
// A viewport onto content larger than itself: the object's rectangle shows `content` (a child
// RectTransform) moved by the scroll position, and clips everything below it to that rectangle.
// The mouse wheel and a drag scroll it. scrollPosition runs 0 (start: top, or left) to 1 (end);
// it is the vertical position when vertical is set, else the horizontal one; horizontalPosition
// serves a rect that scrolls both ways.
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class RectTransform;

class ScrollRect : public Component {
public:
    RectTransform* content = nullptr;
    bool vertical = true;
    bool horizontal = false;
    float scrollPosition = 0;
    float horizontalPosition = 0;
    float scrollSensitivity = 60;  // reference pixels per wheel notch

    // How far the content reaches beyond the viewport on each axis (0 when it fits).
    Vec2 Overflow() const;
    // Moves the content by `pixels` (a drag down by 10 gives {0, 10}: the content follows).
    void ScrollByPixels(Vec2 pixels);
    // Places the content for the current position; the layout system calls it every frame.
    void Apply();

    void RemapReferences(const ReferenceMap& map) override;

private:
    float& VerticalValue() { return scrollPosition; }
    float& HorizontalValue() { return vertical ? horizontalPosition : scrollPosition; }
};

}  // namespace dh
