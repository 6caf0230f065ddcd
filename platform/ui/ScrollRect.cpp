/*
 * Keeps the scroll position as a 0 to 1 share of the overflow and turns it into the content's
 * offset. ScrollByPixels changes only the share; the content moves when Apply next runs.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace dh {

namespace {
float Clamp01(float v) {
    // std::clamp would pass a NaN through, and it would then stick in the stored position.
    return std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

Vec2 ScrollRect::Overflow() const {
    if (!content || !ObjectPtr())
        return {0, 0};
    Vec2 view;
    RectTransform::ObjectToCanvas(GetObject(), view);
    UiRect c = content->RectInParent(view);
    return {std::max(0.0f, c.w - view.x), std::max(0.0f, c.h - view.y)};
}

void ScrollRect::ScrollByPixels(Vec2 pixels) {
    Vec2 over = Overflow();
    // With an overflow of 200, a drag of 10 down lowers the share by 0.05. The overflow test also
    // prevents a division by zero.
    if (vertical && over.y > 0)
        VerticalValue() = Clamp01(VerticalValue() - pixels.y / over.y);
    if (horizontal && over.x > 0)
        HorizontalValue() = Clamp01(HorizontalValue() - pixels.x / over.x);
}

void ScrollRect::Apply() {
    if (!content || !ObjectPtr())
        return;
    Vec2 view;
    RectTransform::ObjectToCanvas(GetObject(), view);
    UiRect c = content->RectInParent(view);
    Vec2 over = {std::max(0.0f, c.w - view.x), std::max(0.0f, c.h - view.y)};
    if (vertical) {
        float& v = VerticalValue();
        v = Clamp01(v);
        float top = -v * over.y;
        content->anchorMin.y = content->anchorMax.y = 0;
        // Collapsed anchors add no height, so the height measured before is stored here and later
        // calls measure the same.
        content->sizeDelta.y = c.h;
        content->anchoredPosition.y = top + c.h * content->pivot.y;
    }
    if (horizontal) {
        float& h = HorizontalValue();
        h = Clamp01(h);
        float left = -h * over.x;
        content->anchorMin.x = content->anchorMax.x = 0;
        content->sizeDelta.x = c.w;
        content->anchoredPosition.x = left + c.w * content->pivot.x;
    }
}

void ScrollRect::RemapReferences(const ReferenceMap& map) {
    map.Remap(content);
}

}  // namespace dh
