#pragma once
// The rectangle of a UI object, placed in its parent's rectangle by anchors, a pivot, an offset
// and a size, all in reference pixels of the 1280 × 720 canvas with y pointing down. The object's
// localScale scales the rectangle about its pivot and its localPosition moves it (x right, y
// down), which is how animations move and pop widgets; localRotation turns it about the pivot.
// An object in the UI tree without a RectTransform fills its parent's rectangle.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Vec.h"
#include "platform/ui/UiGeometry.h"

namespace dh {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Bounds in canvas pixels, after the scale, rotation and offset of this object and its
    // ancestors.
    UiRect Rect() const;
    // Own size in reference pixels (scale not applied).
    Vec2 Size() const;
    // Takes a point of this rectangle ((0,0) its top-left, Size() its bottom-right) to canvas
    // pixels.
    UiAffine LocalToCanvas() const;
    bool ContainsCanvasPoint(Vec2 canvasPoint) const;

    // The rectangle inside a parent of the given size, before this object's scale and offset.
    UiRect RectInParent(Vec2 parentSize) const;

    // Authoring: anchors at one point of the parent (0..1), the pivot `position` away from it.
    void SetRect(Vec2 anchor, Vec2 position, Vec2 size);
    // Authoring: fill the parent, less the given margins.
    void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
    // Layout groups: anchors at the parent's top-left, layout rectangle at topLeft with `size`.
    void PlaceAt(Vec2 topLeft, Vec2 size);

    // The map from an object's own rectangle to its parent's, and the object's size, given the
    // parent's size; works for objects with or without a RectTransform.
    static UiAffine ObjectToParent(const Object& object, Vec2 parentSize, Vec2& size);
    // Map and size for any object of a UI tree (the canvas is the top).
    static UiAffine ObjectToCanvas(const Object& object, Vec2& size);
};

}  // namespace dh
