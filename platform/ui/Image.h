#pragma once
// A picture (or a plain rectangle of colour) filling its object's rectangle, tinted by `color`.
// A filled image shows only part of itself: from one side (bars, reload overlays) or as a
// clockwise sweep around its centre (radial overlays, card covers). Animations tint it through
// `color`; the renderer reads every field each frame.
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Image : public Component {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const Picture* sprite = nullptr;  // nullptr: a plain rectangle of `color`
    Color color;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: where the sweep starts, 0 top, 1 right, 2 bottom, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;  // Radial360 only
    float fillAmount = 1;       // as set; see ShownFill()
    bool preserveAspect = false;
    bool raycastTarget = true;  // blocks taps to what lies beneath, even when fully transparent

    // The part shown: fillAmount limited to 0..1 (a countdown may set it slightly below 0).
    float ShownFill() const;
};

}  // namespace dh
