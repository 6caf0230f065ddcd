#pragma once
// Finds the controls of a scene that are drawn too small to aim a fingertip at: every shown
// button, on/off switch and text input whose rectangle on the canvas, with its parents' scale, is
// shorter than a size on either side. On a phone held sideways the canvas is drawn at about half,
// so a control needs about 81 reference pixels to be a fingertip wide on the glass; the touch
// rule of PointerInput still presses smaller ones, but a player aims at what is drawn.
#include <string>
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

class Scene;

struct SmallControl {
    std::string name;  // the object's path
    Vec2 size;         // on the canvas, in reference pixels
};

class TapTargetReport {
public:
    // In hierarchy order; `smallest` is compared with the shorter side, rounded to whole pixels.
    static std::vector<SmallControl> FindSmall(Scene& scene, float smallest);
    // "small-control NAME WIDTHxHEIGHT"
    static std::string Line(const SmallControl& control);
};

}  // namespace dh
