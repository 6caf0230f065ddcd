#pragma once
// A picture placed in the world at its object's position, `size` units large (times the
// object's world scale), turned by the object's rotation, mirrored with flipX. The pivot says
// which point of the picture sits on the position ((0.5, 0) puts a fighter's feet there). Lower
// sortingOrder draws first; within one order, larger z is further away and draws first.
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class SpriteRenderer : public Component {
public:
    const Picture* sprite = nullptr;  // nullptr: a plain rectangle of `color`
    Color color;
    Vec2 size{1, 1};
    bool flipX = false;
    int sortingOrder = 0;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the picture, (0, 0) its bottom-left

    // The picture's corners in world units: top-left, top-right, bottom-right, bottom-left of
    // the picture as drawn (after flipX the picture's own left edge is on the right).
    void WorldCorners(Vec2 out[4]) const;
    // Rotation of the object and its ancestors, degrees counter-clockwise.
    float WorldRotation() const;
};

}  // namespace dh
