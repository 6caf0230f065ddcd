/*
 * Converts between world units and canvas pixels around the camera's centre, with one scale for
 * both axes; y changes sign because the two spaces count it in opposite directions.
 */
#include "platform/world/Camera.h"

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"

namespace dh {

float Camera::PixelsPerUnit() const {
    // The lower bound prevents a division by zero. At 3.6 the scale is 720 / 7.2 = 100.
    float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
    return Canvas::ReferenceHeight / (2 * size);
}

Vec3 Camera::Center() const {
    return ObjectPtr() ? GetObject().WorldPosition() : Vec3{};
}

Vec2 Camera::WorldToCanvas(Vec3 world) const {
    Vec3 c = Center();
    float ppu = PixelsPerUnit();
    return {Canvas::ReferenceWidth * 0.5f + (world.x - c.x) * ppu,
            Canvas::ReferenceHeight * 0.5f - (world.y - c.y) * ppu};
}

Vec3 Camera::CanvasToWorld(Vec2 canvas) const {
    Vec3 c = Center();
    float ppu = PixelsPerUnit();
    return {c.x + (canvas.x - Canvas::ReferenceWidth * 0.5f) / ppu,
            c.y - (canvas.y - Canvas::ReferenceHeight * 0.5f) / ppu, 0};
}

}  // namespace dh
