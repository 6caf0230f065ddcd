/*
 * Arranges children in equal cells, filling each row before starting the next. The column count
 * comes first, since the row count, the size of the block and its aligned origin all follow from
 * it.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"

namespace dh {

int GridLayoutGroup::Columns() const {
    if (constraintCount > 0)
        return constraintCount;
    float inner = OwnSize().x - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    if (step <= 0)
        return 1;
    // The last column needs no gap after it, so one spacing is added back: inner 300, cell 90 and
    // spacing 15 give 315 / 105 = 3. The small term absorbs rounding just below a whole number.
    return std::max(1, int(std::floor((inner + spacing.x) / step + 1e-4f)));
}

void GridLayoutGroup::SetLayout() {
    std::vector<RectTransform*> children = LayoutChildren();
    int n = int(children.size());
    if (n == 0)
        return;
    int cols = Columns();
    // With fewer children than columns the block shrinks to them, so alignment acts on the cells
    // in use.
    int usedCols = std::min(n, cols);
    // Rounds up: 7 children in 3 columns need 3 rows.
    int rows = (n + cols - 1) / cols;
    Vec2 own = OwnSize();
    float blockW = float(usedCols) * cellSize.x + float(usedCols - 1) * spacing.x;
    float blockH = float(rows) * cellSize.y + float(rows - 1) * spacing.y;
    float innerW = own.x - padding.left - padding.right;
    float innerH = own.y - padding.top - padding.bottom;
    float x0 = padding.left + (innerW - blockW) * AlignX(childAlignment);
    float y0 = padding.top + (innerH - blockH) * AlignY(childAlignment);
    for (int i = 0; i < n; ++i) {
        int col = i % cols, row = i / cols;
        children[i]->PlaceAt(
            {x0 + float(col) * (cellSize.x + spacing.x), y0 + float(row) * (cellSize.y + spacing.y)},
            cellSize);
    }
}

}  // namespace dh
