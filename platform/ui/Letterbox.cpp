/*
 * Works out one scale and a centred viewport when constructed, then converts points both ways with
 * them.
 */
#include "platform/ui/Letterbox.h"

#include <algorithm>

namespace dh {

Letterbox::Letterbox(Vec2 reference, float windowWidth, float windowHeight) : reference_(reference) {
    float sx = reference.x > 0 ? windowWidth / reference.x : 0;
    float sy = reference.y > 0 ? windowHeight / reference.y : 0;
    // The tighter side decides: 1280 × 720 in a 1600 × 720 window gives min(1.25, 1) = 1, with
    // bars of 160 left and right.
    scale_ = std::max(0.0f, std::min(sx, sy));
    float w = reference.x * scale_, h = reference.y * scale_;
    viewport_ = {(windowWidth - w) * 0.5f, (windowHeight - h) * 0.5f, w, h};
}

Vec2 Letterbox::ToCanvas(Vec2 p) const {
    if (scale_ <= 0)
        return {0, 0};
    return {(p.x - viewport_.x) / scale_, (p.y - viewport_.y) / scale_};
}

Vec2 Letterbox::ToWindow(Vec2 p) const {
    return {viewport_.x + p.x * scale_, viewport_.y + p.y * scale_};
}

bool Letterbox::OnCanvas(Vec2 windowPoint) const {
    Vec2 c = ToCanvas(windowPoint);
    // Without the scale test, the (0,0) that ToCanvas returns for an empty canvas would count as a
    // hit.
    return scale_ > 0 && c.x >= 0 && c.y >= 0 && c.x < reference_.x && c.y < reference_.y;
}

}  // namespace dh
