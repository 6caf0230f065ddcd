#pragma once
// How the 1280 × 720 reference canvas sits in a window of any size: scaled uniformly to the
// largest size that fits, centred, with bars on the two remaining sides. Pointer positions in
// window pixels map back to canvas pixels through the exact inverse.
#include "platform/core/Vec.h"
#include "platform/ui/UiGeometry.h"

namespace dh {

class Letterbox {
public:
    Letterbox(Vec2 reference, float windowWidth, float windowHeight);

    float Scale() const { return scale_; }
    // The canvas area in window pixels.
    UiRect Viewport() const { return viewport_; }
    Vec2 ToCanvas(Vec2 windowPoint) const;
    Vec2 ToWindow(Vec2 canvasPoint) const;
    // True when the window point lies on the canvas, not on a bar.
    bool OnCanvas(Vec2 windowPoint) const;

private:
    Vec2 reference_;
    float scale_;
    UiRect viewport_;
};

}  // namespace dh
