#pragma once
// Children in cells of one size, row by row from the top-left, constraintCount columns (or as
// many as fit the width when it is 0); the block of cells is placed by childAlignment.
#include "platform/ui/LayoutGroup.h"

namespace dh {

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int constraintCount = 0;

    void SetLayout() override;
    // Columns used for the current width.
    int Columns() const;
};

}  // namespace dh
