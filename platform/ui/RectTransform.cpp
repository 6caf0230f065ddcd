/*
 * Turns anchors, pivot, offset and size into a rectangle inside the parent, then into a map up to
 * the canvas. ObjectToCanvas climbs to the nearest Canvas or the root, then comes back down,
 * multiplying in one ObjectToParent map per level and handing each object's size to its child.
 * Size, bounds and hit tests repeat this walk on every call, so a changed field shows at the next
 * query.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/ui/Canvas.h"

namespace dh {

UiRect RectTransform::RectInParent(Vec2 parentSize) const {
    float minX = parentSize.x * anchorMin.x, maxX = parentSize.x * anchorMax.x;
    float minY = parentSize.y * anchorMin.y, maxY = parentSize.y * anchorMax.y;
    float w = (maxX - minX) + sizeDelta.x;
    float h = (maxY - minY) + sizeDelta.y;
    // The pivot point is placed first and the rectangle hung around it. With anchors 0 and 1 in a
    // width of 1280, sizeDelta -100 and pivot 0.5, w is 1180 and x is 640 - 590 = 50.
    float refX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    float refY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return {refX - w * pivot.x, refY - h * pivot.y, w, h};
}

UiAffine RectTransform::ObjectToParent(const Object& object, Vec2 parentSize, Vec2& size) {
    UiRect r{0, 0, parentSize.x, parentSize.y};
    Vec2 pv{0.5f, 0.5f};
    if (const auto* rt = object.Get<RectTransform>()) {
        r = rt->RectInParent(parentSize);
        pv = rt->pivot;
    }
    size = {r.w, r.h};
    Vec2 pivotLocal{r.w * pv.x, r.h * pv.y};
    Vec2 pivotInParent{r.x + pivotLocal.x + object.localPosition.x,
                       r.y + pivotLocal.y + object.localPosition.y};
    // Maps apply right to left: pivot to the origin, scale, rotate, then out to the parent.
    UiAffine m = UiAffine::Translate(pivotInParent);
    if (object.localRotation != 0)
        m = m * UiAffine::Rotate(object.localRotation);
    m = m * UiAffine::Scale({object.localScale.x, object.localScale.y});
    return m * UiAffine::Translate({-pivotLocal.x, -pivotLocal.y});
}

UiAffine RectTransform::ObjectToCanvas(const Object& object, Vec2& size) {
    std::vector<const Object*> chain;
    for (const Object* o = &object; o; o = o->Parent()) {
        chain.push_back(o);
        if (o->Get<Canvas>())
            break;
    }
    size = Canvas::ReferenceSize();
    UiAffine m;
    // The top of the chain is the canvas (or a root): it is the whole reference canvas.
    for (int i = int(chain.size()) - 2; i >= 0; --i) {
        Vec2 childSize;
        // Sizes passed down are unscaled; an ancestor's scale reaches its descendants through m
        // alone.
        m = m * ObjectToParent(*chain[i], size, childSize);
        size = childSize;
    }
    return m;
}

UiAffine RectTransform::LocalToCanvas() const {
    Vec2 size;
    return ObjectToCanvas(GetObject(), size);
}

Vec2 RectTransform::Size() const {
    Vec2 size;
    ObjectToCanvas(GetObject(), size);
    return size;
}

UiRect RectTransform::Rect() const {
    Vec2 size;
    UiAffine m = ObjectToCanvas(GetObject(), size);
    return m.Bounds(size);
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvasPoint) const {
    Vec2 size;
    UiAffine m = ObjectToCanvas(GetObject(), size);
    Vec2 local = m.Inverse().Apply(canvasPoint);
    return local.x >= 0 && local.y >= 0 && local.x < size.x && local.y < size.y;
}

void RectTransform::SetRect(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::Stretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {-(left + right), -(top + bottom)};
    // Depends on the current pivot, so changing the pivot afterwards shifts the margins. Left 30
    // and right 10 with pivot 0.5 give an offset of 10.
    anchoredPosition = {left * (1 - pivot.x) - right * pivot.x, top * (1 - pivot.y) - bottom * pivot.y};
}

void RectTransform::PlaceAt(Vec2 topLeft, Vec2 size) {
    anchorMin = anchorMax = {0, 0};
    sizeDelta = size;
    anchoredPosition = {topLeft.x + size.x * pivot.x, topLeft.y + size.y * pivot.y};
}

}  // namespace dh
