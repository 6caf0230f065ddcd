#pragma once
// Finds what has to be drawn again when one frame's draw list follows another's. The commands
// both lists share, in the same order, draw the same pixels; every other command — gone, new,
// changed or moved past others — marks its bounds. Where one command took the place of
// another that drew much the same (a bar's fill grown, a reload cover's fan of triangles with
// its last triangle turned further), only what differs between the two is marked. Outside the
// marked parts the two frames are then the same pixel for pixel. The marks are gathered on a
// grid of small tiles and handed out as a few rectangles of whole tiles.
#include <cstdint>
#include <vector>

#include "platform/backend/sdl/PixelGeometry.h"

namespace dh {

class DrawList;
struct DrawCommand;

class DamageRegion {
public:
    // Side of a tile in pixels.
    static constexpr int Tile = 16;

    // The rectangles (inside the target, not overlapping) to draw again to turn `before` into
    // `now`; none when nothing changed. False when the whole target has to be drawn: the sizes
    // differ, there is no earlier frame, or so much changed that drawing the parts would cost
    // more than drawing it all.
    bool Between(const DrawList& before, const DrawList& now, std::vector<PixelRect>& out);

private:
    void Mark(const PixelRect& r);
    // Marks what is in one rectangle and not in the other.
    void MarkDifference(const PixelRect& a, const PixelRect& b);
    // A command of the earlier frame and the one in its place now.
    void MarkChange(const DrawList& before, const DrawCommand& was, const DrawList& now,
                    const DrawCommand& is);

    int columns_ = 0, rows_ = 0;
    std::vector<std::uint8_t> tiles_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byHash_;
    std::vector<std::int32_t> match_;
    std::vector<char> claimed_, kept_;
    std::vector<std::int32_t> tails_, previous_, tailIndex_;
};

}  // namespace dh
