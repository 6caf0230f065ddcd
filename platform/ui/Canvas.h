#pragma once
// Marks the root of a UI tree. Everything below it is laid out on the 1280 × 720 reference
// canvas, which the window shows scaled with its aspect kept. Canvases draw in ascending
// sortingOrder (equal orders in hierarchy order); those with a negative order draw beneath the
// world (backgrounds), the others above it.
#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Canvas : public Component {
public:
    int sortingOrder = 0;

    static constexpr float ReferenceWidth = 1280;
    static constexpr float ReferenceHeight = 720;
    static constexpr Vec2 ReferenceSize() { return {ReferenceWidth, ReferenceHeight}; }
};

}  // namespace dh
