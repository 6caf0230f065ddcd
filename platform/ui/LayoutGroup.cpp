/*
 * Supplies the measurements a group places its children by: its own size, the children that take
 * part, and each child's size resolved against the group.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace dh {

Vec2 LayoutGroup::OwnSize() const {
    if (!ObjectPtr() || !GetObject().Get<RectTransform>())
        return {0, 0};
    return GetObject().Get<RectTransform>()->Size();
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    if (!ObjectPtr())
        return out;
    const Object& o = GetObject();
    for (int i = 0; i < o.ChildCount(); ++i) {
        Object* child = o.Child(i);
        // Asks for the child's own switch only, so an inactive parent further up does not empty
        // the list.
        if (!child->ActiveSelf())
            continue;
        if (auto* rt = child->Get<RectTransform>())
            out.push_back(rt);
    }
    return out;
}

Vec2 LayoutGroup::ChildSize(const RectTransform& child) const {
    UiRect r = child.RectInParent(OwnSize());
    return {r.w, r.h};
}

}  // namespace dh
