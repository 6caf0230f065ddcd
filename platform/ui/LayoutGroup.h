#pragma once
// Base of the components that place their object's children. The layout system asks every
// active group to lay out before each drawn frame (parents before children), and a group also
// lays out when it becomes enabled. A group sets its children's anchors, pivot-relative offset
// and size; the children's localPosition and localScale stay free for animations.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec.h"
#include "platform/ui/Align.h"

namespace dh {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    Align childAlignment = Align::TopLeft;

    // Positions the children's RectTransforms.
    virtual void SetLayout() = 0;
    void OnEnabled() override { SetLayout(); }

protected:
    // The group's own size in reference pixels (0,0 without a RectTransform).
    Vec2 OwnSize() const;
    // The active children that carry a RectTransform, in child order.
    std::vector<RectTransform*> LayoutChildren() const;
    // The size a child has inside this group before the group moves it.
    Vec2 ChildSize(const RectTransform& child) const;
};

}  // namespace dh
