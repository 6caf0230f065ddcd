#pragma once
// The view onto the world: its object's world position is the centre of the view, and it shows
// 2 × orthographicSize units of height (12.8 × 7.2 units by default, y up) over the whole
// 1280 × 720 canvas. Shaking the camera is moving its object.
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Camera : public Component {
public:
    float orthographicSize = 3.6f;
    Color backgroundColor{0.114f, 0.106f, 0.165f, 1};

    // Canvas pixels per world unit.
    float PixelsPerUnit() const;
    // World point to canvas pixels (y down) and back, for the camera's current position.
    Vec2 WorldToCanvas(Vec3 world) const;
    Vec3 CanvasToWorld(Vec2 canvas) const;
    // Where the view centre is; the origin for a camera not yet in an object.
    Vec3 Center() const;
};

}  // namespace dh
