// Which texts of a scene need more room than their boxes, with a font whose every letter is
// 10 pixels wide and whose lines are 12 pixels apart and 10 high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/OverflowReport.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace dh {
namespace {

// Makes the needed sizes easy to work out by hand: n lines are (n - 1) * 12 + 10 high, so two
// lines need 22 and three need 34. Bold letters are 11 wide, and the font size is ignored. Width
// is counted in bytes, so the sample texts must keep to ASCII.
TextMetrics TenPixelFont() {
    TextMetrics m;
    m.measure = [](std::string_view text, bool bold, int) {
        return float(text.size()) * (bold ? 11.0f : 10.0f);
    };
    m.lineSkip = [](int) { return 12.0f; };
    m.lineHeight = [](int) { return 10.0f; };
    return m;
}

// One text and the box it is put in. The name becomes the object's name and so turns up in the
// expected path.
struct Case {
    const char* name;
    std::string text;
    Vec2 box;
    bool wrap;
    bool bold;
    const char* expected;  // the answer line, or "" when the text fits
};

TEST(OverflowReportTest, ReportsTextsWiderOrTallerThanTheirBoxesAsTheLayoutWrapsThem) {
    // A text that fills its box exactly still fits, as "hello" does in 50x10. "hello world" on one
    // line needs 11 * 10 = 110; wrapped at 60 it makes two lines of 50. The 13 letters of
    // "extraordinary" are reported at their unbroken width of 130, with the height of the three
    // lines they make at six letters a line. Tags are not measured: "hi" needs 20.
    const std::vector<Case> cases = {
        {"OneLine", "hello", {50, 10}, true, false, ""},
        {"TooWideUnwrapped",
         "hello world",
         {100, 10},
         false,
         false,
         "overflow Canvas/TooWideUnwrapped 100x10 needed 110x10"},
        {"WrapsIntoTwoLines", "hello world", {60, 22}, true, false, ""},
        {"WrapsPastItsHeight",
         "hello world",
         {60, 12},
         true,
         false,
         "overflow Canvas/WrapsPastItsHeight 60x12 needed 50x22"},
        {"WordWiderThanTheBox",
         "extraordinary",
         {60, 100},
         true,
         false,
         "overflow Canvas/WordWiderThanTheBox 60x100 needed 130x34"},
        {"BoldIsWider", "hello", {50, 10}, false, true, "overflow Canvas/BoldIsWider 50x10 needed 55x10"},
        {"MarkupTakesNoRoom", "<color=#ff0000>hi</color>", {20, 10}, false, false, ""},
        {"LineBreaks", "a\nb\nc", {10, 30}, true, false, "overflow Canvas/LineBreaks 10x30 needed 10x34"},
    };
    Runtime rt;
    rt.Scenes().Register("Screen", [&](Scene& scene) {
        Object& canvas = scene.NewObject("Canvas");
        canvas.Add<Canvas>();
        for (const Case& c : cases) {
            Object& o = canvas.AddChild(c.name);
            // The second argument is the centre, so half the size puts the box's corner at the
            // parent's origin.
            o.Add<RectTransform>().SetRect({0, 0}, {c.box.x / 2, c.box.y / 2}, c.box);
            Text& t = o.Add<Text>();
            t.text = c.text;
            t.wrap = c.wrap;
            t.bold = c.bold;
            t.fontSize = 10;
        }
        // Left out: hidden, transparent, empty. What a text input shows is checked like any text
        // (inputs fit it to their box).
        auto extra = [&](const char* name) -> Text& {
            Object& o = canvas.AddChild(name);
            // The box has room for one letter, so each of these texts would be reported if it were
            // not left out for its own reason.
            o.Add<RectTransform>().SetRect({0, 0}, {5, 5}, {10, 10});
            Text& t = o.Add<Text>();
            t.text = "far too long for its box";
            return t;
        };
        extra("Hidden").GetObject().SetActive(false);
        extra("Transparent").color.a = 0;
        extra("Empty").text.clear();
        Text& typed = extra("Typed");
        // The input field is added to the text's own object and shows what is typed through that
        // same text.
        typed.GetObject().Add<InputField>().textComponent = &typed;
    });
    rt.Scenes().OpenNow("Screen");
    std::vector<std::string> lines;
    // The font is passed in, so the result does not depend on a real font's measurements.
    for (const TextOverflow& o : OverflowReport::Find(*rt.Scenes().ActiveScene(), TenPixelFont()))
        lines.push_back(OverflowReport::Line(o));
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // Tests the first character: an empty string means that the text fits and adds no line.
        // The order of the table is kept, since the two lists are compared in order.
        if (*c.expected)
            expected.push_back(c.expected);
    }
    // With one letter to a line, the 19 letters make 19 lines: 18 * 12 + 10 = 226. The width is
    // that of the longest word, "long", at 40.
    expected.push_back("overflow Canvas/Typed 10x10 needed 40x226");
    EXPECT_EQ(lines, expected);
}

// The size that counts is the font size times the scale of the parents, rounded to a whole number.
// A text is reported when that is below the limit of 18, so one drawn at exactly 18 passes.
TEST(OverflowReportTest, FindsShownTextsDrawnBelowASizeWithTheirParentsScale) {
    Runtime rt;
    rt.Scenes().Register("Screen", [](Scene& scene) {
        Object& canvas = scene.NewObject("Canvas");
        canvas.Add<Canvas>();
        // Returns the text so that a caller can go on to hide it, make it transparent or empty it.
        auto add = [](Object& parent, const char* name, float size) -> Text& {
            Object& o = parent.AddChild(name);
            o.Add<RectTransform>().SetRect({0, 0}, {50, 10}, {100, 20});
            Text& t = o.Add<Text>();
            t.text = "text";
            t.fontSize = size;
            return t;
        };
        add(canvas, "Large", 20);
        add(canvas, "Small", 16);
        add(canvas, "RoundsUp", 17.6f);    // drawn at 18
        add(canvas, "RoundsDown", 17.4f);  // drawn at 17
        // A window popped in at half size draws its large text small.
        Object& window = canvas.AddChild("Window");
        window.Add<RectTransform>().SetRect({0, 0}, {50, 50}, {100, 100});
        // Halves what lies inside: the 24 of "Shrunk" is drawn at 12, although its own font size
        // is well above the limit.
        window.localScale = {0.5f, 0.5f, 1};
        add(window, "Shrunk", 24);
        // This and the next two have size 8 and would be found if they were shown.
        add(canvas, "Hidden", 8).GetObject().SetActive(false);
        add(canvas, "Transparent", 8).color.a = 0;
        add(canvas, "Empty", 8).text.clear();
    });
    rt.Scenes().OpenNow("Screen");
    std::vector<std::string> found;
    for (const SmallText& s : OverflowReport::FindSmall(*rt.Scenes().ActiveScene(), 18))
        found.push_back(s.name + " " + std::to_string(int(s.size)));
    // Names are paths from the canvas down, in the order the objects were added.
    EXPECT_EQ(found, (std::vector<std::string>{"Canvas/Small 16", "Canvas/RoundsDown 17",
                                               "Canvas/Window/Shrunk 12"}));
}

// What reaches out of its room: a control or text past the screen's edge, a column with one
// child more than it has room for. Hidden widgets and what a scrolled view holds are left out.
TEST(OverflowReportTest, FindsWidgetsOutsideTheScreenAndChildrenOutsideTheirLayoutGroup) {
    Runtime rt;
    rt.Scenes().Register("Screen", [](Scene& scene) {
        Object& canvas = scene.NewObject("Canvas");
        canvas.Add<Canvas>();
        // Takes the centre, while the report gives the top left corner: centre {1260, 360} with
        // size {100, 50} is reported at 1210,335.
        auto widget = [](Object& parent, const char* name, Vec2 centre, Vec2 size) -> Object& {
            Object& o = parent.AddChild(name);
            o.Add<RectTransform>().SetRect({0, 0}, centre, size);
            return o;
        };
        widget(canvas, "Inside", {640, 360}, {100, 50}).Add<Button>();
        widget(canvas, "PastTheRightEdge", {1260, 360}, {100, 50}).Add<Button>();
        // Reaches as far to the right as the button before it, so only its being hidden keeps it
        // out of the report.
        widget(canvas, "Hidden", {1260, 100}, {100, 50}).Add<Button>().GetObject().SetActive(false);
        Text& below = widget(canvas, "TextBelow", {640, 715}, {200, 20}).Add<Text>();
        below.text = "words";
        Object& column = widget(canvas, "Column", {640, 300}, {100, 200});
        // The column runs from 200 to 400. Items 80 high with gaps of 10 start at 200, 290 and
        // 380, so the third ends at 460, past the column's end.
        column.Add<VerticalLayoutGroup>().spacing = 10;
        for (const char* item : {"Item1", "Item2", "Item3"})
            widget(column, item, {50, 40}, {100, 80});
        Object& view = widget(canvas, "View", {200, 200}, {100, 100});
        view.Add<ScrollRect>();
        // Lies far below both its view and the screen, and is not reported because a scroll view
        // can bring it into sight.
        Text& far = widget(view, "FarDown", {50, 2000}, {100, 20}).Add<Text>();
        far.text = "scrolled to later";
    });
    rt.Scenes().OpenNow("Screen");
    std::vector<std::string> lines;
    for (const OutOfRoom& o : OverflowReport::FindOutOfRoom(*rt.Scenes().ActiveScene()))
        lines.push_back(OverflowReport::Line(o));
    // An entry names what the widget sticks out of: the screen for the first two, the layout group
    // for the item, which is itself still on the screen.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"outside Canvas/PastTheRightEdge of the screen at 1210,335 100x50",
                                        "outside Canvas/TextBelow of the screen at 540,705 200x20",
                                        "outside Canvas/Column/Item3 of Canvas/Column at 590,380 100x80"}));
}

// Texts of one widget whose lines run into each other: a label into its value, as a longer
// translation does; not a shadow under its own copy, nor texts that meet only on the canvas.
TEST(OverflowReportTest, FindsTextsOfOneWidgetThatRunIntoEachOther) {
    Runtime rt;
    rt.Scenes().Register("Screen", [&](Scene& scene) {
        Object& canvas = scene.NewObject("Canvas");
        canvas.Add<Canvas>();
        // Takes a box by its corner and size and turns it into the centre that SetRect expects.
        // Wrapping is off, so a long text runs on past its box instead of starting a second line.
        auto text = [&](Object& parent, const char* name, UiRect r, const char* shown, Align align) {
            Object& o = parent.AddChild(name);
            o.Add<RectTransform>().SetRect({0, 0}, {r.x + r.w / 2, r.y + r.h / 2}, {r.w, r.h});
            Text& t = o.Add<Text>();
            t.text = shown;
            t.fontSize = 10;
            t.wrap = false;
            t.alignment = align;
        };
        // Each panel covers the same area, so texts of different panels may share a place; what
        // they do not share is a parent below the canvas.
        auto panel = [&](const char* name) -> Object& {
            Object& o = canvas.AddChild(name);
            o.Add<RectTransform>().SetRect({0, 0}, {640, 360}, {1280, 720});
            return o;
        };
        // A stat row: the label's box reaches under the value; only a long label runs into it.
        Object& shortRow = panel("ShortRow");
        // "Health" covers 0 to 60 and the right-aligned "600" covers 170 to 200. The boxes are the
        // same, but the drawn letters do not meet.
        text(shortRow, "Label", {0, 0, 200, 12}, "Health", Align::Left);
        text(shortRow, "Value", {0, 0, 200, 12}, "600", Align::Right);
        Object& longRow = panel("LongRow");
        // 21 letters reach from 0 to 210 and run through the value at 170 to 200.
        text(longRow, "Label", {0, 40, 200, 12}, "Health of the fighter", Align::Left);
        text(longRow, "Value", {0, 40, 200, 12}, "600", Align::Right);
        Object& number = panel("Number");
        // The same words one pixel apart count as a shadow with its copy and are not reported,
        // though they cover each other almost fully.
        text(number, "Shadow", {300, 0, 60, 12}, "-12", Align::Center);
        text(number, "Value", {301, 1, 60, 12}, "-12", Align::Center);
        // These two overlap as well, but they are direct children of the canvas and so belong to
        // no common widget.
        text(canvas, "Behind", {500, 0, 100, 12}, "under a window", Align::Left);
        text(canvas, "Over", {500, 0, 100, 12}, "the window", Align::Left);
    });
    rt.Scenes().OpenNow("Screen");
    std::vector<std::string> lines;
    for (const TextOverlap& o : OverflowReport::FindOverlaps(*rt.Scenes().ActiveScene(), TenPixelFont()))
        lines.push_back(OverflowReport::Line(o));
    // The shared area: 30 wide from 170 to 200 and one line of 10 high. It starts at 41 because a
    // line of 10 is centred in the box of 12 that begins at 40.
    EXPECT_EQ(lines, std::vector<std::string>{
                         "overlap Canvas/LongRow/Label with Canvas/LongRow/Value at 170,41 30x10"});
}

}  // namespace
}  // namespace dh
