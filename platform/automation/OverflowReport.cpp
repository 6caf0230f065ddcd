/*
 * Searches a scene's interface for texts that need more room than their box, texts drawn too
 * small, items reaching out of the screen or their layout group, and texts drawn over each other.
 * The searches rebuild the layout before reading rectangles, then gather records of object paths
 * and measurements, which the Line overloads turn into text. Drawn and Bounds do not rebuild, so
 * they depend on the layout being current. Find and FindOverlaps return an empty list when the
 * metrics are not usable, so an empty result alone does not prove that the texts fit.
 */
#include "platform/automation/OverflowReport.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace dh {

namespace {
// Rounds to whole numbers, so 99.6 by 20.4 prints as 100x20, and a box and a slightly larger need
// can print alike.
std::string Size(Vec2 size) {
    return std::to_string(long(std::lround(size.x))) + "x" + std::to_string(long(std::lround(size.y)));
}

// Maps all four corners, since under a rotation or a negative scale any of them can be the
// outermost. The result is the upright rectangle around them, and its width and height are never
// negative.
UiRect Around(const UiAffine& m, Vec2 from, Vec2 to) {
    Vec2 corners[4] = {m.Apply(from), m.Apply({to.x, from.y}), m.Apply({from.x, to.y}), m.Apply(to)};
    Vec2 low = corners[0], high = corners[0];
    for (Vec2 c : corners) {
        low = {std::min(low.x, c.x), std::min(low.y, c.y)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

bool Shown(const Text& text) {
    return text.Enabled() && text.color.a > 0.002f && !text.text.empty() &&
           text.GetObject().ActiveInHierarchy();
}
}  // namespace

std::vector<TextOverflow> OverflowReport::Find(Scene& scene, const TextMetrics& metrics) {
    std::vector<TextOverflow> found;
    if (!metrics.Usable())
        return found;
    LayoutSystem::Rebuild(scene);
    for (Text* text : scene.FindAll<Text>()) {
        if (!Shown(*text))
            continue;
        Object& object = text->GetObject();
        Vec2 box;
        // Called for the size it writes to `box`. The transform is dropped because the need and
        // the box are compared in the text's own units, before any scaling.
        RectTransform::ObjectToCanvas(object, box);
        Vec2 needed = TextFit::Needed(*text, box, metrics);
        if (!TextFit::Fits(needed, box))
            found.push_back({object.Path(), box, needed});
    }
    return found;
}

std::string OverflowReport::Line(const TextOverflow& overflow) {
    return "overflow " + overflow.name + " " + Size(overflow.box) + " needed " + Size(overflow.needed);
}

std::vector<SmallText> OverflowReport::FindSmall(Scene& scene, float smallest) {
    std::vector<SmallText> found;
    LayoutSystem::Rebuild(scene);
    for (Text* text : scene.FindAll<Text>()) {
        if (!Shown(*text))
            continue;
        // The size on the canvas, with whatever its parents scale it by, rounded to the whole
        // pixel size the renderer picks.
        Vec2 box;
        UiAffine m = RectTransform::ObjectToCanvas(text->GetObject(), box);
        // The length of (c, d) serves as the vertical scale, which a rotation leaves unchanged:
        // font size 20 with (0, 0.5) gives 10.
        float size = std::round(text->fontSize * std::sqrt(m.c * m.c + m.d * m.d));
        if (size < std::round(smallest))
            found.push_back({text->GetObject().Path(), size});
    }
    return found;
}

// Expects usable metrics. The spare room is shared out by the alignment factor and turns negative
// when the text is larger than its box: a need of 140 in a box of 100 with factor 0.5 runs from
// -20 to 120.
UiRect OverflowReport::Drawn(const Text& text, const TextMetrics& metrics) {
    Vec2 box;
    UiAffine m = RectTransform::ObjectToCanvas(text.GetObject(), box);
    Vec2 needed = TextFit::Needed(text, box, metrics);
    Vec2 at{(box.x - needed.x) * AlignX(text.alignment), (box.y - needed.y) * AlignY(text.alignment)};
    return Around(m, at, {at.x + needed.x, at.y + needed.y});
}

namespace {
// Half a pixel of rounding is no reaching out.
constexpr float kSlack = 0.5f;

bool Within(const UiRect& inner, const UiRect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

// The climb starts at the parent, so the object holding the ScrollRect is still checked itself;
// only what lies below it is exempt, as scrolling can bring that into view.
bool InScrolledView(const Object& object) {
    for (const Object* p = object.Parent(); p; p = p->Parent()) {
        if (p->Get<ScrollRect>())
            return true;
    }
    return false;
}

bool ShownControl(const Object& object) {
    if (!object.ActiveInHierarchy())
        return false;
    const Button* button = object.Get<Button>();
    const Toggle* toggle = object.Get<Toggle>();
    const InputField* input = object.Get<InputField>();
    return (button && button->Enabled()) || (toggle && toggle->Enabled()) || (input && input->Enabled());
}
}  // namespace

std::vector<OutOfRoom> OverflowReport::FindOutOfRoom(Scene& scene) {
    std::vector<OutOfRoom> found;
    LayoutSystem::Rebuild(scene);
    const UiRect screen{0, 0, Canvas::ReferenceWidth, Canvas::ReferenceHeight};
    scene.ForEachObject([&](Object& object) {
        // Returning leaves only this object's callback. One object can be reported here against
        // the screen and again as a child of its group.
        if (!object.Get<RectTransform>() || InScrolledView(object))
            return;
        const Text* text = object.Get<Text>();
        if ((text && Shown(*text)) || ShownControl(object)) {
            UiRect rect = Bounds(object);
            if (!Within(rect, screen))
                found.push_back({object.Path(), "the screen", rect});
        }
        // Rows, columns and grids: an arc or a free placement may reach out by design.
        const LayoutGroup* group = object.Get<HorizontalOrVerticalLayoutGroup>();
        if (!group)
            group = object.Get<GridLayoutGroup>();
        if (!group || !group->IsActiveAndEnabled())
            return;
        // Both rectangles are in canvas coordinates, so a scaled child is measured as it appears.
        // Only direct children are compared; deeper ones are compared with their own parent if
        // that is a group.
        const UiRect room = Bounds(object);
        for (int i = 0; i < object.ChildCount(); ++i) {
            Object& child = *object.Child(i);
            if (!child.ActiveInHierarchy() || !child.Get<RectTransform>())
                continue;
            UiRect rect = Bounds(child);
            if (!Within(rect, room))
                found.push_back({child.Path(), object.Path(), rect});
        }
    });
    return found;
}

std::string OverflowReport::Line(const OutOfRoom& outside) {
    return "outside " + outside.name + " of " + outside.room + " at " +
           std::to_string(long(std::lround(outside.rect.x))) + "," +
           std::to_string(long(std::lround(outside.rect.y))) + " " + Size({outside.rect.w, outside.rect.h});
}

namespace {
// Overlaps of up to this much either way are the line boxes' own spacing, not text on text.
constexpr float kOverlapSlack = 2.0f;

// The nearest ancestor of both below their canvas, or nullptr when they meet only there.
const Object* SharedWidget(const Object& a, const Object& b) {
    // Starts above `a` but at `b` itself, so when `a` lies inside `b` the answer is `b`. Reaching
    // a Canvas ends the search: texts in two separate panels directly under it share no widget and
    // may cover each other.
    for (const Object* p = a.Parent(); p; p = p->Parent()) {
        if (p->Get<Canvas>())
            return nullptr;
        for (const Object* q = &b; q; q = q->Parent()) {
            if (q == p)
                return p;
        }
    }
    return nullptr;
}
}  // namespace

std::vector<TextOverlap> OverflowReport::FindOverlaps(Scene& scene, const TextMetrics& metrics) {
    std::vector<TextOverlap> found;
    if (!metrics.Usable())
        return found;
    LayoutSystem::Rebuild(scene);
    struct Drawing {
        const Text* text;
        UiRect rect;
    };
    // Rectangles are worked out once per text, before the pairs are compared.
    std::vector<Drawing> shown;
    for (Text* text : scene.FindAll<Text>()) {
        if (Shown(*text))
            shown.push_back({text, Drawn(*text, metrics)});
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Starting after i visits each pair once and never pairs a text with itself.
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Drawing& a = shown[i];
            const Drawing& b = shown[j];
            const float x0 = std::max(a.rect.x, b.rect.x), y0 = std::max(a.rect.y, b.rect.y);
            const float x1 = std::min(a.rect.x + a.rect.w, b.rect.x + b.rect.w);
            const float y1 = std::min(a.rect.y + a.rect.h, b.rect.y + b.rect.h);
            // Rectangles that lie apart give a negative extent, which this test also drops. Spans
            // 0..50 and 47..90 overlap by 3 and count; from 48 the overlap is 2 and does not.
            // Equal strings are not reported, however much they overlap.
            if (x1 - x0 <= kOverlapSlack || y1 - y0 <= kOverlapSlack || a.text->text == b.text->text)
                continue;
            if (!SharedWidget(a.text->GetObject(), b.text->GetObject()))
                continue;
            found.push_back(
                {a.text->GetObject().Path(), b.text->GetObject().Path(), {x0, y0, x1 - x0, y1 - y0}});
        }
    }
    return found;
}

std::string OverflowReport::Line(const TextOverlap& overlap) {
    return "overlap " + overlap.name + " with " + overlap.other + " at " +
           std::to_string(long(std::lround(overlap.where.x))) + "," +
           std::to_string(long(std::lround(overlap.where.y))) + " " +
           Size({overlap.where.w, overlap.where.h});
}

// The object's own box runs from (0, 0) to its size. For a rotated object the result is larger
// than the object: a 10 by 10 square turned by 45 degrees gives about 14.1 each way.
UiRect OverflowReport::Bounds(const Object& object) {
    Vec2 box;
    UiAffine m = RectTransform::ObjectToCanvas(object, box);
    return Around(m, {0, 0}, box);
}

}  // namespace dh
