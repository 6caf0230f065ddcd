/*
 * Checks how a rectangle's place on the canvas follows from its anchors, pivot, offset and size,
 * and how a window of another shape maps to that canvas. Rectangles are worked out through the
 * chain of parents, so a parent's scale, rotation and movement reach its children. The canvas is
 * 1280 × 720 reference pixels with y pointing down, and the expected numbers follow from that. The
 * nested test changes one panel step by step, so its checks depend on each earlier change being
 * undone first.
 */
#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/RectTransform.h"

namespace dh {
namespace {

// Allows a thousandth of a pixel, since scaling and rotation leave small rounding errors.
void ExpectRect(const UiRect& r, float x, float y, float w, float h, const char* what = "") {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.w, w, 1e-3f) << what;
    EXPECT_NEAR(r.h, h, 1e-3f) << what;
}

struct RectTransformTest : ::testing::Test {
    Runtime rt;
    Scene scene{"Ui", 0};
    Object& canvas = scene.NewObject("Canvas");
    RectTransformTest() { canvas.Add<Canvas>(); }
    // The new rectangle keeps its default values, so a caller sets what its test depends on.
    RectTransform& Child(Object& parent, const char* name = "w") {
        return scene.NewObject(name, &parent).Add<RectTransform>();
    }
};

// The size is the distance between the anchors plus sizeDelta, and the pivot is the point of the
// rectangle that the offset places. For the bottom-right case, x = 1280 - 60 - 50 = 1170.
// Stretched both ways, a sizeDelta of (-40, -20) leaves 1240 × 700, centred with margins of 20 and
// 10.
TEST_F(RectTransformTest, AnchorsPivotOffsetAndSizePlaceTheRect) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        UiRect expected;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"top-left corner, pivot top-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"bottom-right, pivot centre",
         {1, 1},
         {1, 1},
         {0.5f, 0.5f},
         {-60, -30},
         {100, 50},
         {1170, 665, 100, 50}},
        {"stretched both ways, inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
        {"stretched across the top", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-20, 60}, {10, 8, 1260, 60}},
        {"pivot moves the rect around the point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {1, 1},
         {0, 0},
         {100, 50},
         {540, 310, 100, 50}},
    };
    for (const Case& c : cases) {
        RectTransform& r = Child(canvas);
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.pos;
        r.sizeDelta = c.size;
        ExpectRect(r.Rect(), c.expected.x, c.expected.y, c.expected.w, c.expected.h, c.what);
    }
}

TEST_F(RectTransformTest, NestedRectsScaleRotationAndOffset) {
    RectTransform& panel = Child(canvas, "panel");
    panel.SetRect({0, 0}, {300, 200}, {400, 200});  // centred on (300, 200): 100..500 × 100..300
    RectTransform& inner = Child(panel.GetObject(), "inner");
    // The margins go left, top, right, bottom: 400 - 10 - 30 leaves a width of 360, and 200 - 20 -
    // 40 a height of 140.
    inner.Stretch(10, 20, 30, 40);
    ExpectRect(inner.Rect(), 110, 120, 360, 140, "stretched with margins");

    RectTransform& badge = Child(panel.GetObject(), "badge");
    badge.SetRect({1, 0}, {0, 0}, {40, 40});  // centred on the panel's top-right corner
    ExpectRect(badge.Rect(), 480, 80, 40, 40, "corner badge");

    // The panel's scale grows it about its pivot and carries its children with it.
    panel.GetObject().localScale = {2, 2, 1};
    // The pivot stays at (300, 200) while 400 × 200 doubles around it, so the left edge moves to
    // 300 - 400 = -100.
    ExpectRect(panel.Rect(), -100, 0, 800, 400, "scaled panel");
    // The badge's centre was 200 right of and 100 above the panel's pivot. Both distances double,
    // which puts it at (700, 0), and its own size doubles to 80.
    ExpectRect(badge.Rect(), 660, -40, 80, 80, "child of scaled panel");
    // Back to normal size, or the movement checked next would be measured on a doubled panel.
    panel.GetObject().localScale = {1, 1, 1};

    // localPosition moves in reference pixels, y down.
    panel.GetObject().localPosition = {15, -5, 0};
    ExpectRect(inner.Rect(), 125, 115, 360, 140, "moved");
    panel.GetObject().localPosition = {};

    // A quarter turn about the pivot swaps the bounds' width and height.
    badge.GetObject().localRotation = 90;
    // A square turned about its centre keeps its bounds; the 400 × 200 panel below is what shows
    // the swap.
    ExpectRect(badge.Rect(), 480, 80, 40, 40, "square turned");
    panel.GetObject().localRotation = 90;
    ExpectRect(panel.Rect(), 200, 0, 200, 400, "turned panel bounds");
    // Its own top-left corner now sits at the bottom-left of the bounds (counter-clockwise).
    Vec2 topLeft = panel.LocalToCanvas().Apply({0, 0});
    // A clockwise turn would have put this corner at (400, 0), so the point fixes the direction,
    // which the bounds can't show.
    EXPECT_NEAR(topLeft.x, 200, 1e-3f);
    EXPECT_NEAR(topLeft.y, 400, 1e-3f);
}

// The bar is 200 × 20, turned 45 degrees about (200, 200). The point (250, 150) is about 71 along
// it, within its half length of 100. The point (260, 260) is about 85 across it, far beyond its
// half height of 10, though the bounds reach to about 278.
TEST_F(RectTransformTest, ContainsUsesTheTurnedShapeNotItsBounds) {
    RectTransform& r = Child(canvas);
    r.SetRect({0, 0}, {200, 200}, {200, 20});
    r.GetObject().localRotation = 45;
    EXPECT_TRUE(r.ContainsCanvasPoint({200, 200}));
    EXPECT_TRUE(r.ContainsCanvasPoint({250, 150}));   // along the turned bar (up-right)
    EXPECT_FALSE(r.ContainsCanvasPoint({260, 260}));  // inside the bounds, outside the bar
    // A zero scale leaves no area and can't be inverted, so even the pivot point must count as
    // outside.
    r.GetObject().localScale = {0, 0, 1};
    EXPECT_FALSE(r.ContainsCanvasPoint({200, 200}));  // scaled away entirely
}

// An object without a rectangle passes its parent's area on unchanged, so the leaf stretches over
// the panel itself: 80 × 60 centred on (100, 100).
TEST_F(RectTransformTest, ObjectsWithoutRectFillTheirParent) {
    RectTransform& panel = Child(canvas, "panel");
    panel.SetRect({0, 0}, {100, 100}, {80, 60});
    Object& group = scene.NewObject("group", &panel.GetObject());
    RectTransform& leaf = Child(group, "leaf");
    leaf.Stretch();
    ExpectRect(leaf.Rect(), 60, 70, 80, 60);
    // Without a canvas, the top object stands for the whole reference canvas.
    Object& loose = scene.NewObject("loose");
    RectTransform& l = Child(loose, "l");
    l.Stretch();
    ExpectRect(l.Rect(), 0, 0, 1280, 720);
}

// The scale is the smaller of width / 1280 and height / 720, and the spare room becomes two equal
// bars. For 2400 × 1080 that is 1.5, giving 1920 × 1080 with 240 on each side. For 1024 × 768 it
// is 0.8, giving 1024 × 576 with 96 above and below.
TEST(Letterbox, KeepsTheAspectAndMapsBackExactly) {
    struct Case {
        float w, h;
        UiRect viewport;
    } cases[] = {
        {1280, 720, {0, 0, 1280, 720}},  {1920, 1080, {0, 0, 1920, 1080}}, {2400, 1080, {240, 0, 1920, 1080}},
        {1024, 768, {0, 96, 1024, 576}}, {640, 720, {0, 180, 640, 360}},   {2560, 1600, {0, 80, 2560, 1440}},
    };
    for (const Case& c : cases) {
        Letterbox box(Canvas::ReferenceSize(), c.w, c.h);
        EXPECT_NEAR(box.Viewport().x, c.viewport.x, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(box.Viewport().y, c.viewport.y, 1e-3f);
        EXPECT_NEAR(box.Viewport().w, c.viewport.w, 1e-3f);
        EXPECT_NEAR(box.Viewport().h, c.viewport.h, 1e-3f);
        // Points with fractions are included because a mapping that rounded to whole pixels would
        // not bring them back.
        for (Vec2 p : {Vec2{0, 0}, Vec2{1279.5f, 719.5f}, Vec2{640, 360}, Vec2{13.25f, 700.75f}}) {
            Vec2 back = box.ToCanvas(box.ToWindow(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
            EXPECT_TRUE(box.OnCanvas(box.ToWindow(p)));
        }
        // A tap on the bars is off the canvas.
        if (c.viewport.x > 0) {
            EXPECT_FALSE(box.OnCanvas({c.viewport.x * 0.5f, c.h * 0.5f}));
        }
        if (c.viewport.y > 0) {
            // The middle of the lower bar; for 1024 × 768 that is y = 768 - 48 = 720.
            EXPECT_FALSE(box.OnCanvas({c.w * 0.5f, c.h - c.viewport.y * 0.5f}));
        }
    }
    // The centre of a letterboxed window is the centre of the canvas.
    Letterbox wide(Canvas::ReferenceSize(), 2400, 1080);
    // The bar comes off before the scale: (1200 - 240) / 1.5 = 640 and 540 / 1.5 = 360.
    Vec2 centre = wide.ToCanvas({1200, 540});
    EXPECT_FLOAT_EQ(centre.x, 640);
    EXPECT_FLOAT_EQ(centre.y, 360);
    Vec2 corner = wide.ToCanvas({240, 0});
    EXPECT_FLOAT_EQ(corner.x, 0);
    EXPECT_FLOAT_EQ(corner.y, 0);
}

}  // namespace
}  // namespace dh
