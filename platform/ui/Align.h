#pragma once
// Where a text sits in its rectangle, or a layout group's children in the group.
namespace dh {

enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// 0 left, 0.5 centre, 1 right.
constexpr float AlignX(Align a) {
    int column = int(a) % 3;
    return column * 0.5f;
}
// 0 top, 0.5 middle, 1 bottom.
constexpr float AlignY(Align a) {
    int row = int(a) / 3;
    return row * 0.5f;
}

}  // namespace dh
