/*
 * Finds a sprite's corners by scaling its size, laying it out around the pivot, mirroring it and
 * then turning it about the object's position.
 */
#include "platform/world/SpriteRenderer.h"

#include <cmath>

#include "platform/core/Object.h"

namespace dh {

float SpriteRenderer::WorldRotation() const {
    float r = 0;
    for (const Object* o = ObjectPtr(); o; o = o->Parent())
        r += o->localRotation;
    return r;
}

void SpriteRenderer::WorldCorners(Vec2 out[4]) const {
    Vec3 pos = ObjectPtr() ? GetObject().WorldPosition() : Vec3{};
    Vec3 scale = ObjectPtr() ? GetObject().WorldScale() : Vec3{1, 1, 1};
    float w = size.x * scale.x, h = size.y * scale.y;
    // For a 2 × 3 picture with pivot (0.5, 0), x runs from −1 to 1 and y from 0 to 3.
    float left = -pivot.x * w, right = (1 - pivot.x) * w;
    float bottom = -pivot.y * h, top = (1 - pivot.y) * h;
    // Swapping the two edges mirrors the picture within the same rectangle, whatever the pivot.
    if (flipX)
        std::swap(left, right);
    Vec2 local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    float rad = WorldRotation() * 3.14159265358979f / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    for (int i = 0; i < 4; ++i) {
        out[i] = {pos.x + local[i].x * cs - local[i].y * sn, pos.y + local[i].x * sn + local[i].y * cs};
    }
}

}  // namespace dh
