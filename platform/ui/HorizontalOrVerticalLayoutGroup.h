#pragma once
// Lines the children up in a row or a column, in child order, `spacing` apart inside the
// padding, the whole line placed by childAlignment. Optionally it sizes the children across
// the line (or along it, sharing the room equally) and resizes itself to fit them, which is
// what a scrolled list's content needs.
#include "platform/ui/LayoutGroup.h"

namespace dh {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    // Sets this group's own size along the line to what its children take.
    bool fitToContent = false;

protected:
    void LayOut(bool horizontal);
};

}  // namespace dh
