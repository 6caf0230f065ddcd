/*
 * Places child rectangles on an arc by writing their anchors and positions. Enabling and both
 * input calculations run the same computation, which starts afresh from the fields, so repeating
 * it within a pass changes nothing.
 */
#include "game/collection/RadialLayout.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace dh {

void RadialLayout::OnEnabled() {
    LayoutGroup::OnEnabled();
    CalculateRadial();
}

void RadialLayout::SetLayout() {
    CalculateLayoutInputHorizontal();
    CalculateLayoutInputVertical();
    SetLayoutHorizontal();
    SetLayoutVertical();
}

void RadialLayout::CalculateLayoutInputHorizontal() {
    CalculateRadial();
}

void RadialLayout::CalculateLayoutInputVertical() {
    CalculateRadial();
}

void RadialLayout::CalculateRadial() {
    if (!ObjectPtr())
        return;
    const Object& self = GetObject();
    int n = self.ChildCount();
    if (n == 0)
        return;
    // Only the difference of the two limits counts: 0 and 180 with five children give 45 degrees,
    // and the last child stands at StartAngle + 180.
    float step = (MaxAngle - MinAngle) / float(n - 1);
    float angle = StartAngle;
    for (int i = 0; i < n; ++i) {
        RectTransform* child = self.Child(i)->Get<RectTransform>();
        // Skipped before the angle advances, so a child without a RectTransform leaves no gap,
        // though n still counts it.
        if (!child)
            continue;
        float radians = angle * 0.0174532924f;
        // The arc is counted with y up; the canvas counts y down.
        child->anchoredPosition = {std::cos(radians) * fDistance, -std::sin(radians) * fDistance};
        child->pivot = {0.5f, 0.5f};
        child->anchorMax = {0.5f, 0.5f};
        child->anchorMin = {0.5f, 0.5f};
        angle += step;
    }
}

}  // namespace dh
