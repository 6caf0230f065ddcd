/*
 * Checks how layout groups and scroll views place their children, with results read as rectangles
 * in canvas pixels. The fixture builds a scene with one canvas, and its helpers add groups and
 * boxes of known size under it. Some tests call SetLayout on a single group to check its
 * arithmetic. Others run LayoutSystem::Rebuild over the scene, where the order matters: a parent
 * has to set its child's size before that child lays out its own content.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace dh {
namespace {

struct LayoutTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the scene exists before canvas
    // is taken from it and is gone before the runtime.
    Runtime rt;
    Scene scene{"Ui", 0};
    Object& canvas = scene.NewObject("Canvas");
    LayoutTest() { canvas.Add<Canvas>(); }

    // Every box starts at its parent's top-left anchor with offset zero, so any other place found
    // later comes from the layout.
    Object& Box(Object& parent, Vec2 size, const char* name = "box") {
        Object& o = scene.NewObject(name, &parent);
        o.Add<RectTransform>().SetRect({0, 0}, {0, 0}, size);
        return o;
    }
    Object& Group(Vec2 topLeft, Vec2 size) {
        Object& o = scene.NewObject("group", &canvas);
        auto& r = o.Add<RectTransform>();
        // With the default centre pivot, the position would name the middle: a 400 × 100 group at
        // (100, 100) would start at (-100, 50).
        r.pivot = {0, 0};
        r.SetRect({0, 0}, topLeft, size);
        return o;
    }
    static UiRect R(Object& o) { return o.Get<RectTransform>()->Rect(); }
};

// Inside the padding 380 × 80 remain. The row is aligned as one block along x, while each child is
// aligned by its own height along y. Centred, the first child lands at x = 110 + 122.5 = 232.5 and
// y = 110 + 30 = 140.
TEST_F(LayoutTest, HorizontalRowHonoursSpacingPaddingAndAlignment) {
    struct Case {
        Align align;
        float firstX, firstY;
    } cases[] = {
        // Group at (100, 100), 400 × 100, padding 10 all round; children 50×20 and 80×40 with 5 between: 135
        // wide.
        {Align::TopLeft, 110, 110},
        {Align::Center, 100 + 10 + (380 - 135) / 2.0f, 100 + 10 + (80 - 20) / 2.0f},
        {Align::BottomRight, 100 + 10 + 380 - 135, 100 + 10 + 80 - 20},
    };
    for (const Case& c : cases) {
        Object& g = Group({100, 100}, {400, 100});
        auto& h = g.Add<HorizontalLayoutGroup>();
        h.spacing = 5;
        h.padding = {10, 10, 10, 10};
        h.childAlignment = c.align;
        Object& a = Box(g, {50, 20});
        Object& hidden = Box(g, {999, 999});
        // If it were counted, its width of 999 would push the next box far to the right.
        hidden.SetActive(false);
        Object& b = Box(g, {80, 40});
        h.SetLayout();
        EXPECT_NEAR(R(a).x, c.firstX, 1e-3f);
        EXPECT_NEAR(R(a).y, c.firstY, 1e-3f);
        // 55 is the first child's width of 50 plus one spacing of 5; the hidden child adds no
        // second spacing either.
        EXPECT_NEAR(R(b).x, c.firstX + 55, 1e-3f) << "hidden children take no room";
        EXPECT_NEAR(R(b).w, 80, 1e-3f);
    }
}

// The column gives each row its inner width, 300 - 6 - 6 = 288, and leaves the row height of 30
// alone. Rows start at 8, 42 and 76. The group starts only 10 high, and fitToContent has to bring
// it to 114.
TEST_F(LayoutTest, VerticalColumnCanSizeChildrenAndFitItself) {
    Object& g = Group({0, 0}, {300, 10});
    auto& v = g.Add<VerticalLayoutGroup>();
    v.spacing = 4;
    v.padding = {6, 6, 8, 8};
    v.childControlWidth = true;
    v.fitToContent = true;
    std::vector<Object*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(&Box(g, {10, 30}));
    v.SetLayout();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(R(*rows[i]).x, 6, 1e-3f);
        EXPECT_NEAR(R(*rows[i]).w, 288, 1e-3f);
        EXPECT_NEAR(R(*rows[i]).y, 8 + 34.0f * float(i), 1e-3f);
    }
    EXPECT_NEAR(R(g).h, 8 + 30 * 3 + 4 * 2 + 8, 1e-3f);

    // Animations stay free: an offset on a laid-out child adds to its place.
    rows[1]->localPosition = {5, 0, 0};
    v.SetLayout();
    // 6 of padding plus the offset of 5. Running the layout again must neither wipe out the offset
    // nor absorb it into the place.
    EXPECT_NEAR(R(*rows[1]).x, 11, 1e-3f);
}

TEST_F(LayoutTest, GridFillsRowsFromTheTopLeft) {
    Object& g = Group({0, 0}, {350, 400});
    auto& grid = g.Add<GridLayoutGroup>();
    // The boxes are 1 × 1, so the sizes checked below can come only from the cell size.
    grid.cellSize = {100, 50};
    grid.spacing = {10, 5};
    std::vector<Object*> cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(&Box(g, {1, 1}));
    grid.SetLayout();
    EXPECT_EQ(grid.Columns(), 3);  // 3 × 100 + 2 × 10 fits in 350
    // Index 4 is row 1, column 1: x = 100 + 10 and y = 50 + 5.
    EXPECT_EQ(R(*cells[4]), UiRect(110, 55, 100, 50));
    EXPECT_EQ(R(*cells[6]), UiRect(0, 110, 100, 50));
    // A set count replaces the one worked out from the width, where three columns would still fit.
    grid.constraintCount = 2;
    grid.childAlignment = Align::Top;
    grid.SetLayout();
    // Two columns, 210 wide, centred in 350.
    EXPECT_EQ(R(*cells[0]), UiRect(70, 0, 100, 50));
    EXPECT_EQ(R(*cells[3]), UiRect(180, 55, 100, 50));
}

// A group that moves nothing and only notes its name when asked to lay out, so the calls and their
// order can be compared. It does not own the log, which must outlive it; a null log records
// nothing.
class Recording : public LayoutGroup {
public:
    explicit Recording(std::vector<std::string>* log = nullptr, std::string name = "")
        : log(log), name(std::move(name)) {}
    void SetLayout() override {
        if (log)
            log->push_back(name);
    }
    std::vector<std::string>* log;
    std::string name;
};

// Groups on inactive objects are skipped, and so is a disabled group on an active object.
TEST_F(LayoutTest, RebuildAsksActiveGroupsParentsFirst) {
    std::vector<std::string> log;
    Object& outer = Group({0, 0}, {100, 100});
    outer.Add<Recording>(&log, "outer");
    Object& inner = Box(outer, {10, 10});
    inner.Add<Recording>(&log, "inner");
    Object& hidden = Box(outer, {10, 10});
    hidden.Add<Recording>(&log, "hidden");
    hidden.SetActive(false);
    Object& off = Box(inner, {10, 10});
    off.Add<Recording>(&log, "disabled").SetEnabled(false);
    LayoutSystem::Rebuild(scene);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

// Shows why parents go first. The row starts 50 wide and the column widens it to 200, which puts
// the right-aligned icon at 200 - 20 = 180. Laid out before its parent, the icon would stop at 30.
TEST_F(LayoutTest, NestedGroupsSeeTheSizeTheirParentGave) {
    Object& column = Group({0, 0}, {200, 400});
    auto& v = column.Add<VerticalLayoutGroup>();
    v.childControlWidth = true;
    Object& row = Box(column, {50, 40});
    auto& h = row.Add<HorizontalLayoutGroup>();
    h.childAlignment = Align::Right;
    Object& icon = Box(row, {20, 20});
    LayoutSystem::Rebuild(scene);
    EXPECT_NEAR(R(row).w, 200, 1e-3f);
    EXPECT_NEAR(R(icon).x, 180, 1e-3f);
}

// The content is 400 high in a view of 100, so 300 pixels can scroll. Its top is 100 - position ×
// 300, with the position limited to the range 0 to 1: -2 acts as 0, and 7 acts as 1.
TEST_F(LayoutTest, ScrollRectPlacesContentForItsPosition) {
    Object& view = Group({100, 100}, {200, 100});
    ScrollRect& scroll = view.Add<ScrollRect>();
    Object& content = Box(view, {200, 400});
    content.Get<RectTransform>()->pivot = {0, 0};
    scroll.content = content.Get<RectTransform>();
    struct Case {
        float position, top;
    } cases[] = {{0, 100}, {1, 100 - 300}, {0.5f, 100 - 150}, {-2, 100}, {7, -200}};
    for (const Case& c : cases) {
        scroll.scrollPosition = c.position;
        LayoutSystem::Rebuild(scene);
        EXPECT_NEAR(R(content).y, c.top, 1e-3f) << c.position;
        EXPECT_NEAR(R(content).h, 400, 1e-3f);
    }
    scroll.scrollPosition = 0.5f;
    scroll.ScrollByPixels({0, 30});  // dragged down: back towards the top
    // Position 0.5 is 150 pixels down; 30 back leaves 120, and 120 / 300 is 0.4.
    EXPECT_NEAR(scroll.scrollPosition, 0.4f, 1e-5f);
    scroll.ScrollByPixels({0, -1000});
    EXPECT_FLOAT_EQ(scroll.scrollPosition, 1);
    // The content is exactly as wide as the view, so nothing overflows sideways.
    EXPECT_EQ(scroll.Overflow(), Vec2(0, 300));
}

}  // namespace
}  // namespace dh
