#include <gtest/gtest.h>

#include <vector>

#include "game/collection/RadialLayout.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/RectTransform.h"

namespace dh {
namespace {

// A 400 × 400 widget in the middle of the canvas holding n children of 50 × 50, each authored
// with anchors, pivot and offset that the layout must replace.
struct RadialWidget {
    Runtime rt;
    Scene scene{"Radial", 0};
    Object* group = nullptr;
    RadialLayout* radial = nullptr;
    std::vector<Object*> children;

    void Build(int n, float distance, float minAngle, float maxAngle, float startAngle) {
        Object& canvas = scene.NewObject("Canvas");
        canvas.Add<Canvas>();
        group = &scene.NewObject("Group", &canvas);
        group->Add<RectTransform>().SetRect({0.5f, 0.5f}, {0, 0}, {400, 400});
        for (int i = 0; i < n; ++i) {
            Object& child = scene.NewObject("Child" + std::to_string(i), group);
            RectTransform& rect = child.Add<RectTransform>();
            rect.anchorMin = {0, 0};
            rect.anchorMax = {1, 0};
            rect.pivot = {0, 1};
            rect.anchoredPosition = {7, 9};
            rect.sizeDelta = {50, 50};
            children.push_back(&child);
        }
        radial = &group->Add<RadialLayout>();
        radial->fDistance = distance;
        radial->MinAngle = minAngle;
        radial->MaxAngle = maxAngle;
        radial->StartAngle = startAngle;
    }

    // Offset of child i's centre from the group's centre, with y up as the arc counts it.
    Vec2 Place(int i) const {
        const RectTransform& rect = *children[std::size_t(i)]->Get<RectTransform>();
        return {rect.anchoredPosition.x, -rect.anchoredPosition.y};
    }
    void ExpectAt(int i, Vec2 want) const {
        EXPECT_NEAR(Place(i).x, want.x, 1e-3) << "child " << i;
        EXPECT_NEAR(Place(i).y, want.y, 1e-3) << "child " << i;
    }
};

struct RadialLayoutTest : ::testing::Test, RadialWidget {};

TEST_F(RadialLayoutTest, ThreeChildrenOnAHalfCircle) {
    Build(3, 100, 0, 180, 0);
    LayoutSystem::Rebuild(scene);
    ExpectAt(0, {100, 0});
    ExpectAt(1, {0, 100});
    ExpectAt(2, {-100, 0});
    // The middle child stands straight above the centre on the canvas (y down).
    UiRect middle = children[1]->Get<RectTransform>()->Rect();
    UiRect whole = group->Get<RectTransform>()->Rect();
    EXPECT_NEAR(middle.x + middle.w / 2, whole.x + whole.w / 2, 1e-3);
    EXPECT_NEAR(middle.y + middle.h / 2, whole.y + whole.h / 2 - 100, 1e-3);
    EXPECT_NEAR(middle.w, 50, 1e-3) << "sizes stay as they are";
}

TEST_F(RadialLayoutTest, EveryChildIsCentredAndAnchoredAtTheMiddle) {
    Build(2, 60, 0, 90, 30);
    LayoutSystem::Rebuild(scene);
    for (Object* child : children) {
        const RectTransform& rect = *child->Get<RectTransform>();
        EXPECT_EQ(rect.pivot, Vec2(0.5f, 0.5f));
        EXPECT_EQ(rect.anchorMin, Vec2(0.5f, 0.5f));
        EXPECT_EQ(rect.anchorMax, Vec2(0.5f, 0.5f));
        EXPECT_EQ(rect.sizeDelta, Vec2(50, 50));
    }
}

TEST_F(RadialLayoutTest, SpanStartsAtStartAngleWhateverMinAngleIs) {
    struct Case {
        int n;
        float distance, minAngle, maxAngle, startAngle;
        std::vector<Vec2> places;
    };
    const float r = 70.710678f;
    const Case cases[] = {
        {1, 80, 10, 350, 90, {{0, 80}}},                       // one child: the step is unused
        {3, 50, 30, 30, 180, {{-50, 0}, {-50, 0}, {-50, 0}}},  // no span: all on one point
        {3, 100, 90, 0, 90, {{0, 100}, {r, r}, {100, 0}}},     // negative step: clockwise
        {3, 0, 0, 180, 45, {{0, 0}, {0, 0}, {0, 0}}},          // no distance: all on the centre
        {2, 100, 100, 190, 0, {{100, 0}, {0, 100}}},           // only the width of the span counts
    };
    for (const Case& c : cases) {
        RadialWidget fresh;
        fresh.Build(c.n, c.distance, c.minAngle, c.maxAngle, c.startAngle);
        LayoutSystem::Rebuild(fresh.scene);
        for (int i = 0; i < c.n; ++i)
            fresh.ExpectAt(i, c.places[std::size_t(i)]);
    }
}

TEST_F(RadialLayoutTest, HiddenChildKeepsItsAngleAndLeavesAGap) {
    Build(4, 100, 0, 270, 0);
    children[1]->SetActive(false);
    LayoutSystem::Rebuild(scene);
    ExpectAt(0, {100, 0});
    ExpectAt(1, {0, 100});
    ExpectAt(2, {-100, 0});
    ExpectAt(3, {0, -100});
}

TEST_F(RadialLayoutTest, NoChildrenIsNothingToDo) {
    Build(0, 100, 0, 180, 0);
    LayoutSystem::Rebuild(scene);
    EXPECT_EQ(group->ChildCount(), 0);
}

TEST_F(RadialLayoutTest, ChildWithoutARectangleIsSkippedAndTakesNoAngle) {
    Build(2, 100, 0, 180, 0);
    Object& plain = scene.NewObject("Plain", group);
    plain.SetSiblingIndex(0);
    LayoutSystem::Rebuild(scene);
    // Three children give a step of 90; the plain one is skipped without using it up.
    ExpectAt(0, {100, 0});
    ExpectAt(1, {0, 100});
}

TEST_F(RadialLayoutTest, LaysOutWhenEnabledAndFollowsTheChildCount) {
    Build(2, 100, 0, 180, 0);
    radial->OnEnabled();
    ExpectAt(0, {100, 0});
    ExpectAt(1, {-100, 0});

    Object& third = scene.NewObject("Child2", group);
    third.Add<RectTransform>();
    children.push_back(&third);
    LayoutSystem::Rebuild(scene);
    ExpectAt(1, {0, 100});
    ExpectAt(2, {-100, 0});
}

}  // namespace
}  // namespace dh
