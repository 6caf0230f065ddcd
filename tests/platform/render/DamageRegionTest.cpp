/*
 * Gives DamageRegion::Between an earlier and a later draw list and checks the rectangles it marks
 * for redrawing; no pixels are drawn. True means the rectangles are enough, false that the whole
 * target must be drawn again. The tests look at both sides: Covered shows that what changed is
 * marked, and limits on area or position show that not too much is.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/backend/sdl/DamageRegion.h"
#include "platform/backend/sdl/DrawList.h"

namespace dh {
namespace {

constexpr PixelRect kScreen{0, 0, 640, 360};

// A frame of a background and four boxes, two of them overlapping.
void Frame(DrawList& list, const std::function<void(int, PixelRect&, PixelColor&)>& change = nullptr) {
    list.Clear();
    list.SetTarget(kScreen.x1, kScreen.y1);
    list.Fill(kScreen, kScreen, {20, 20, 40, 255});
    // The first two boxes share 120 to 140 across and 110 to 130 down. They are drawn with an
    // alpha of 200, so what lies under a box shows through.
    PixelRect boxes[4] = {
        {100, 100, 140, 130}, {120, 110, 170, 150}, {400, 40, 420, 60}, {500, 300, 600, 340}};
    for (int i = 0; i < 4; ++i) {
        PixelColor c{std::uint8_t(60 * i), 200, 90, 200};
        if (change)
            change(i, boxes[i], c);
        list.Fill(kScreen, boxes[i], c);
    }
}

bool Covered(const std::vector<PixelRect>& rects, const PixelRect& r) {
    // Every pixel of r lies in one of the rectangles (checked on a coarse grid of points).
    for (int y = r.y0; y < r.y1; y += 3)
        for (int x = r.x0; x < r.x1; x += 3) {
            bool in = false;
            for (const PixelRect& d : rects)
                in |= x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1;
            if (!in)
                return false;
        }
    return true;
}

TEST(DamageRegion, MarksOldAndNewPlacesOfWhatChangedAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void(int, PixelRect&, PixelColor&)> change;
        std::vector<PixelRect> mustCover;
        long long atMost;  // pixels, tiles rounded
    } cases[] = {
        {"unchanged", nullptr, {}, 0},
        {"recoloured",
         [](int i, PixelRect&, PixelColor& c) {
             if (i == 2)
                 c.g = 10;
         },
         {{400, 40, 420, 60}},
         48 * 48},
        {"moved",
         [](int i, PixelRect& r, PixelColor&) {
             if (i == 3)
                 r = {10, 300, 110, 340};
         },
         {{500, 300, 600, 340}, {10, 300, 110, 340}},
         2 * 128 * 64},
        {"gone",
         [](int i, PixelRect& r, PixelColor&) {
             if (i == 2)
                 r = {};
         },
         {{400, 40, 420, 60}},
         48 * 48},
        // A bar's fill grown to the right: only the new strip.
        {"grown",
         [](int i, PixelRect& r, PixelColor&) {
             // The new strip is 40 by 40, 1600 pixels, under the limit of 48 * 64 = 3072. Marking
             // the whole grown box, 140 by 40 or 5600 pixels, would fail.
             if (i == 3)
                 r.x1 = 640;
         },
         {{600, 300, 640, 340}},
         48 * 64},
    };
    for (const Case& c : cases) {
        DrawList before, now;
        Frame(before);
        Frame(now, c.change);
        DamageRegion damage;
        std::vector<PixelRect> rects;
        // Two equal frames also give true; the limit of 0 then demands that no area is marked.
        ASSERT_TRUE(damage.Between(before, now, rects)) << c.name;
        long long area = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            area += rects[i].Area();
            EXPECT_TRUE(kScreen.Contains(rects[i])) << c.name;
            // As no two rectangles overlap, the sum of their areas is the number of pixels marked,
            // and none is drawn twice.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(rects[i].Overlaps(rects[j])) << c.name;
        }
        for (const PixelRect& r : c.mustCover)
            EXPECT_TRUE(Covered(rects, r)) << c.name;
        EXPECT_LE(area, c.atMost) << c.name;
    }
}

TEST(DamageRegion, BoxesTradingPlacesInTheOrderAreDrawnAgain) {
    // The same two overlapping boxes, drawn the other way round: no command changed, but what
    // shows where they overlap did.
    DrawList before, now;
    before.SetTarget(kScreen.x1, kScreen.y1);
    now.SetTarget(kScreen.x1, kScreen.y1);
    PixelRect a{100, 100, 140, 130}, b{120, 110, 170, 150};
    for (DrawList* list : {&before, &now})
        list->Fill(kScreen, kScreen, {0, 0, 0, 255});
    // Each command is in both lists, so a comparison that ignores order would find no change. From
    // 120 to 140 across and 110 to 130 down the top box is green before and red now.
    before.Fill(kScreen, a, {255, 0, 0, 255});
    before.Fill(kScreen, b, {0, 255, 0, 255});
    now.Fill(kScreen, b, {0, 255, 0, 255});
    now.Fill(kScreen, a, {255, 0, 0, 255});
    DamageRegion damage;
    std::vector<PixelRect> rects;
    ASSERT_TRUE(damage.Between(before, now, rects));
    EXPECT_TRUE(Covered(rects, a.Intersect(b)));
}

TEST(DamageRegion, ReloadCoverTurningFurtherMarksOnlyItsLastTriangles) {
    // A fan of triangles round (300, 200), as a radial fill draws it, whose last triangle ends
    // further round in the second frame.
    auto fan = [](DrawList& list, float endX) {
        list.Clear();
        list.SetTarget(kScreen.x1, kScreen.y1);
        list.Fill(kScreen, kScreen, {0, 0, 0, 255});
        // Three corners make a triangle, each starting at the centre. Only the very last corner
        // moves, from x 320 to 280.
        std::vector<CanvasVertex> corners = {{300, 200}, {300, 150}, {350, 150}, {300, 200}, {350, 150},
                                             {350, 250}, {300, 200}, {350, 250}, {endX, 250}};
        list.Triangles(kScreen, nullptr, corners.data(), corners.size(), {0, 0, 0, 140});
    };
    DrawList before, now;
    fan(before, 320);
    fan(now, 280);
    DamageRegion damage;
    std::vector<PixelRect> rects;
    ASSERT_TRUE(damage.Between(before, now, rects));
    ASSERT_FALSE(rects.empty());
    PixelRect marked;
    for (const PixelRect& r : rects)
        marked = marked.Union(r);
    // The last triangle's bounds reach from 280 to 350 across and 200 to 250 down. Nearly all of
    // that box must be marked, not only the sliver between the two end positions.
    EXPECT_TRUE(Covered(rects, {281, 201, 349, 249})) << "where the last triangle was and is";
    // The first triangle reaches up to y 150 while the last starts at 200, so 192 leaves eight
    // rows of room for rounding.
    EXPECT_GE(marked.y0, 192) << "the first two triangles are the same in both frames";
}

TEST(DamageRegion, WholeRedrawWhenThereIsNothingToBuildOn) {
    DrawList empty, small, big, wide;
    Frame(big);
    small.SetTarget(320, 180);
    small.Fill({0, 0, 320, 180}, {0, 0, 320, 180}, {0, 0, 0, 255});
    // All four boxes now fill the screen: the target's size is the same, but every box differs.
    Frame(wide, [](int, PixelRect& r, PixelColor&) { r = kScreen; });
    DamageRegion damage;
    std::vector<PixelRect> rects;
    EXPECT_FALSE(damage.Between(empty, big, rects)) << "first frame";
    EXPECT_FALSE(damage.Between(small, big, rects)) << "the target's size changed";
    EXPECT_FALSE(damage.Between(big, wide, rects)) << "nearly everything changed";
}

}  // namespace
}  // namespace dh
