/*
 * Lays children out in a line along a main axis, with one body of code serving rows and columns.
 * Sizes are gathered first, then the group may be resized to fit them, then controlled axes
 * overwrite them, and only then are positions computed. That order matters because every step uses
 * the sizes left by the one before.
 */
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace dh {

void HorizontalOrVerticalLayoutGroup::LayOut(bool horizontal) {
    std::vector<RectTransform*> children = LayoutChildren();
    std::vector<Vec2> sizes;
    sizes.reserve(children.size());
    for (RectTransform* c : children)
        sizes.push_back(ChildSize(*c));

    auto mainOf = [&](Vec2 v) { return horizontal ? v.x : v.y; };
    auto crossOf = [&](Vec2 v) { return horizontal ? v.y : v.x; };
    float padMainStart = horizontal ? padding.left : padding.top;
    float padMainEnd = horizontal ? padding.right : padding.bottom;
    float padCrossStart = horizontal ? padding.top : padding.left;
    float padCrossEnd = horizontal ? padding.bottom : padding.right;
    bool controlMain = horizontal ? childControlWidth : childControlHeight;
    bool controlCross = horizontal ? childControlHeight : childControlWidth;

    int n = int(children.size());
    // Skipped when the group controls the main size: the children would then take their size from
    // the group while the group took its size from them.
    if (fitToContent && !controlMain) {
        float total = padMainStart + padMainEnd + (n > 1 ? spacing * float(n - 1) : 0);
        for (const Vec2& s : sizes)
            total += mainOf(s);
        if (auto* own = GetObject().Get<RectTransform>()) {
            Vec2 parentSize;
            if (Object* p = GetObject().Parent())
                RectTransform::ObjectToCanvas(*p, parentSize);
            else
                parentSize = {0, 0};
            // sizeDelta is the size beyond the span between the anchors. A total of 220 with
            // anchors 0.25 and 0.35 in a parent 1000 wide spans 100, so sizeDelta becomes 120.
            // Without a parent the span is 0.
            float span = horizontal ? parentSize.x * (own->anchorMax.x - own->anchorMin.x)
                                    : parentSize.y * (own->anchorMax.y - own->anchorMin.y);
            if (horizontal)
                own->sizeDelta.x = total - span;
            else
                own->sizeDelta.y = total - span;
        }
    }

    // Read after the fit above, which may just have changed sizeDelta.
    Vec2 own = OwnSize();
    float innerMain = mainOf(own) - padMainStart - padMainEnd;
    float innerCross = crossOf(own) - padCrossStart - padCrossEnd;
    if (controlMain && n > 0) {
        // Gaps come off before the division: 320 inside with 3 children and spacing 10 gives (320
        // - 20) / 3 = 100 each. The line then fills the space, leaving main-axis alignment nothing
        // to shift.
        float share = (innerMain - spacing * float(n - 1)) / float(n);
        for (Vec2& s : sizes)
            (horizontal ? s.x : s.y) = share;
    }
    if (controlCross) {
        for (Vec2& s : sizes)
            (horizontal ? s.y : s.x) = innerCross;
    }

    float total = n > 1 ? spacing * float(n - 1) : 0;
    for (const Vec2& s : sizes)
        total += mainOf(s);
    float alignMain = horizontal ? AlignX(childAlignment) : AlignY(childAlignment);
    float alignCross = horizontal ? AlignY(childAlignment) : AlignX(childAlignment);
    // Alignment shares out the free space: 0 puts it after the children, 0.5 half on either side,
    // 1 before them. Children that are too long make it negative, so a centred line overflows both
    // ends equally.
    float pos = padMainStart + (innerMain - total) * alignMain;
    for (int i = 0; i < n; ++i) {
        float cross = padCrossStart + (innerCross - crossOf(sizes[i])) * alignCross;
        Vec2 topLeft = horizontal ? Vec2{pos, cross} : Vec2{cross, pos};
        children[i]->PlaceAt(topLeft, sizes[i]);
        pos += mainOf(sizes[i]) + spacing;
    }
}

}  // namespace dh
