#pragma once
// A layout group that stands its object's children on an arc around the object's centre: the
// first child at StartAngle, each next one (MaxAngle - MinAngle) / (n - 1) degrees further, all
// fDistance from the centre and centred on their point. Angles run from the positive x axis
// counter-clockwise as seen on screen, so 90 degrees is straight above the centre. Every child
// takes its place on the arc, hidden or not, so a hidden child leaves a gap.
#include "platform/ui/LayoutGroup.h"

namespace dh {

class RadialLayout : public LayoutGroup {
public:
    float fDistance = 0;
    float MinAngle = 0;
    float MaxAngle = 0;
    float StartAngle = 0;

    // The group's own enabling behaviour, then the arc.
    void OnEnabled() override;
    // One layout pass of the layout system: both inputs, then both placements.
    void SetLayout() override;
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    // The arc is placed while the inputs are calculated; nothing is left for these.
    void SetLayoutHorizontal() {}
    void SetLayoutVertical() {}

private:
    void CalculateRadial();
};

}  // namespace dh
