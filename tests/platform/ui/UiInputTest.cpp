#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/LayoutSystem.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"

namespace dh {
namespace {

// The scene is declared after the runtime, so it is built second and torn down first; keep that
// order when adding members.
struct UiInputTest : ::testing::Test {
    Runtime rt;
    Scene scene{"Ui", 0};

    Object& NewCanvas(const char* name, int order = 0) {
        Object& o = scene.NewObject(name);
        o.Add<Canvas>().sortingOrder = order;
        return o;
    }
    // With the pivot in the top-left corner, r.x and r.y are the offset from the parent's corner,
    // so nested widgets add up: a child at {150, 20} in a window at {500, 400} starts at (650,
    // 420).
    Object& Widget(Object& parent, const char* name, UiRect r) {
        Object& o = scene.NewObject(name, &parent);
        // Inside this helper the name hides the fixture's Runtime.
        auto& rt = o.Add<RectTransform>();
        rt.pivot = {0, 0};
        rt.SetRect({0, 0}, {r.x, r.y}, {r.w, r.h});
        return o;
    }
    // The handler keeps the caller's pointer, so the counter has to outlive the last press of the
    // button.
    Button& ButtonAt(Object& parent, const char* name, UiRect r, int* presses) {
        Object& o = Widget(parent, name, r);
        o.Add<Image>();
        Button& b = o.Add<Button>();
        b.AddListener(Action::Of([presses] { ++*presses; }));
        return b;
    }
};

// Under covers x 100 to 300 and y 100 to 200, Over x 150 to 350 and y 120 to 220. So (200, 150)
// lies in both, (120, 150) in Under alone and (50, 50) in neither.
TEST_F(UiInputTest, TheTopmostCatcherDecides) {
    Object& canvas = NewCanvas("Canvas");
    int a = 0, b = 0;
    Button& under = ButtonAt(canvas, "Under", {100, 100, 200, 100}, &a);
    Button& over = ButtonAt(canvas, "Over", {150, 120, 200, 100}, &b);
    // Later siblings are on top.
    EXPECT_EQ(UiInput::HitTest(scene, {200, 150}).button, &over);
    EXPECT_EQ(UiInput::HitTest(scene, {120, 150}).button, &under);
    EXPECT_EQ(UiInput::HitTest(scene, {50, 50}).object, nullptr);

    // A label inside a button leads to the button.
    Object& label = Widget(over.GetObject(), "Label", {0, 0, 200, 100});
    // The label has to catch the tap itself here, so that the button is found through the label's
    // parent and not through its own image.
    label.Add<Text>().raycastTarget = true;
    EXPECT_EQ(UiInput::HitTest(scene, {200, 150}).button, &over);

    // A disabled button catches the tap and presses nothing, not even what lies beneath.
    over.interactable = false;
    UiHit hit = UiInput::HitTest(scene, {200, 150});
    EXPECT_EQ(hit.object, &label);
    // An object without a button tells a blocked tap from one that met nothing, where the object
    // is null too.
    EXPECT_EQ(hit.button, nullptr);
    over.interactable = true;

    // A hidden widget catches nothing.
    over.GetObject().SetActive(false);
    EXPECT_EQ(UiInput::HitTest(scene, {200, 150}).button, &under);
    over.GetObject().SetActive(true);

    // A window panel on a higher canvas blocks what lies under it, wherever it is in the
    // hierarchy; an image that does not catch taps lets them through.
    Object& windowCanvas = NewCanvas("WindowCanvas", 5);
    // First among its siblings, this canvas would lie beneath the other if the hierarchy decided;
    // its sorting order of 5 against 0 has to win.
    windowCanvas.SetSiblingIndex(0);
    Object& panel = Widget(windowCanvas, "WinWindow", {0, 0, 1280, 720});
    Image& shade = panel.Add<Image>();
    // Fully transparent, yet it still blocks: catching depends on raycastTarget, not on what can
    // be seen.
    shade.color = {0, 0, 0, 0};
    hit = UiInput::HitTest(scene, {200, 150});
    EXPECT_EQ(hit.object, &panel);
    EXPECT_EQ(hit.button, nullptr);
    shade.raycastTarget = false;
    EXPECT_EQ(UiInput::HitTest(scene, {200, 150}).button, &over);
    int c = 0;
    // The panel has stopped catching taps, but that does not carry over to its children: this
    // button still takes the point.
    Button& menu = ButtonAt(panel, "WinWindowMenuButton", {180, 130, 50, 50}, &c);
    EXPECT_EQ(UiInput::HitTest(scene, {200, 150}).button, &menu);
}

TEST_F(UiInputTest, ScrollRectsClipAndAreFoundAboveTheirItems) {
    Object& canvas = NewCanvas("Canvas");
    Object& view = Widget(canvas, "List", {100, 100, 200, 100});
    ScrollRect& scroll = view.Add<ScrollRect>();
    Object& content = Widget(view, "Content", {0, 0, 200, 400});
    scroll.content = content.Get<RectTransform>();
    int presses = 0;
    // The slot starts at 100 + 150 = 250 on screen, while the viewport ends at 200. The point
    // (150, 260) is therefore inside the slot's rectangle but outside the list's.
    Button& slot = ButtonAt(content, "Slot", {0, 150, 200, 40}, &presses);  // below the viewport at first
    LayoutSystem::Rebuild(scene);
    UiHit hit = UiInput::HitTest(scene, {150, 260});
    EXPECT_EQ(hit.button, nullptr) << "clipped away";
    // The content is 400 high in a viewport of 100, which leaves 300 to scroll; half of that is
    // 150, so the slot now spans y 100 to 140.
    scroll.scrollPosition = 0.5f;  // content moved up by 150
    LayoutSystem::Rebuild(scene);
    hit = UiInput::HitTest(scene, {150, 110});
    EXPECT_EQ(hit.button, &slot);
    EXPECT_EQ(hit.scrollRect, &scroll);
    hit = UiInput::HitTest(scene, {150, 180});
    EXPECT_EQ(hit.button, nullptr);
    EXPECT_EQ(hit.scrollRect, &scroll) << "empty list space still scrolls";
}

TEST_F(UiInputTest, APressIsDownAndUpOnTheSameWidget) {
    Object& canvas = NewCanvas("Canvas");
    int a = 0, b = 0;
    Button& first = ButtonAt(canvas, "A", {0, 0, 100, 100}, &a);
    ButtonAt(canvas, "B", {200, 0, 100, 100}, &b);
    PointerInput input;

    input.Down(scene, 0, {50, 50});
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(a, 0) << "nothing happens on the way down";
    // The release point differs from the press point but is still on A, which is enough for a
    // press.
    EXPECT_TRUE(input.Up(scene, 0, {60, 40}));
    EXPECT_FALSE(first.Held());
    EXPECT_EQ(a, 1);

    input.Down(scene, 0, {50, 50});
    EXPECT_FALSE(input.Up(scene, 0, {250, 50})) << "released on another button";
    input.Down(scene, 0, {250, 50});
    EXPECT_FALSE(input.Up(scene, 0, {50, 50}));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);

    // Two fingers press two buttons at once.
    input.Down(scene, 7, {50, 50});
    // The pointers are released in the reverse order of their presses, so a state shared by both
    // fingers would mix up the buttons.
    input.Down(scene, 8, {250, 50});
    input.Up(scene, 8, {250, 50});
    input.Up(scene, 7, {50, 50});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);

    // A button destroyed between down and up is simply not pressed.
    input.Down(scene, 0, {50, 50});
    scene.Destroy(&first.GetObject());
    // Ends the frame in which the button was destroyed while pointer 0 is still held on it; the
    // rest of the test uses B.
    scene.EndOfFrame(0);
    EXPECT_FALSE(input.Up(scene, 0, {50, 50}));

    // Lost focus: the held pointer is forgotten.
    input.Down(scene, 0, {250, 50});
    input.CancelAll(&scene);
    EXPECT_FALSE(input.Up(scene, 0, {250, 50}));
    EXPECT_EQ(b, 1);
}

// A touch beside a small control presses it, as a fingertip means to; never through something
// drawn over the control, never for the mouse, never past a switched-off control the touch is on.
TEST_F(UiInputTest, ATouchBesideASmallControlPressesTheNearestWithinAFingersReach) {
    Object& canvas = NewCanvas("Canvas");
    int a = 0, b = 0, covered = 0, off = 0, modal = 0;
    ButtonAt(canvas, "A", {100, 100, 200, 40}, &a);  // 40 tall: short of an 80 px fingertip
    ButtonAt(canvas, "B", {100, 160, 200, 40}, &b);  // 20 px below A
    ButtonAt(canvas, "Off", {600, 100, 100, 40}, &off).interactable = false;
    ButtonAt(canvas, "Covered", {900, 100, 100, 40}, &covered);
    Widget(canvas, "Cover", {880, 60, 200, 60}).Add<Image>();  // hides the top of Covered
    Object& windowCanvas = NewCanvas("WindowCanvas", 5);
    Object& window = Widget(windowCanvas, "Window", {500, 400, 400, 300});
    window.Add<Image>();  // the window's panel catches taps
    ButtonAt(window, "Close", {150, 20, 100, 40}, &modal);
    PointerInput input;
    // A control 40 high is 40 short of this target. The cases below fit a reach of half the
    // shortfall, 20 px, on each side: 18 px above A presses it, 45 px below B does not. A is 200
    // wide, so it gains nothing sideways.
    input.SetTouchTarget(80);
    auto tap = [&](std::int64_t pointer, Vec2 p) {
        input.Down(scene, pointer, p);
        return input.Up(scene, pointer, p);
    };
    // Pointer 0 stands for the mouse and pointer 1 for a finger. In the gap between A, ending at
    // 140, and B, starting at 160, y 152 is 12 from A and 8 from B, while y 147 is 7 from A and 13
    // from B.
    struct Case {
        const char* what;
        std::int64_t pointer;
        Vec2 at;
        int* pressed;  // nullptr: nothing is pressed
    } cases[] = {
        {"on A", 1, {200, 120}, &a},
        {"18 px above A", 1, {200, 82}, &a},
        {"between A and B, nearer B", 1, {200, 152}, &b},
        {"between A and B, nearer A", 1, {200, 147}, &a},
        {"below B, within reach", 1, {200, 215}, &b},
        {"too far below B", 1, {200, 245}, nullptr},
        {"beside A: wide enough already", 1, {310, 120}, nullptr},
        {"the mouse above A", 0, {200, 82}, nullptr},
        {"above a switched-off control", 1, {650, 85}, nullptr},
        {"below the part of Covered in view", 1, {950, 150}, &covered},
        {"on the cover above Covered", 1, {950, 90}, nullptr},
        {"on the window's panel beside Close", 1, {700, 470}, &modal},
    };
    for (const Case& c : cases) {
        // The counters start from zero for each case, so the sum below also shows a press that
        // went to the wrong button.
        a = b = covered = off = modal = 0;
        bool pressed = tap(c.pointer, c.at);
        EXPECT_EQ(pressed, c.pressed != nullptr) << c.what;
        if (c.pressed) {
            EXPECT_EQ(*c.pressed, 1) << c.what;
        }
        EXPECT_EQ(a + b + covered + off + modal, c.pressed ? 1 : 0) << c.what;
    }
    // Buttons under the window's panel are out of reach, however near.
    Widget(windowCanvas, "Dim", {0, 0, 1280, 720}).Add<Image>().GetObject().SetSiblingIndex(0);
    // Dim fills the screen on the higher canvas, so the point that pressed A before now presses
    // nothing. Being the first sibling it lies beneath the window, and Close can still be reached.
    EXPECT_FALSE(tap(1, {200, 82}));
    EXPECT_TRUE(tap(1, {700, 470}));
}

TEST_F(UiInputTest, DraggingAListScrollsItInsteadOfPressing) {
    Object& canvas = NewCanvas("Canvas");
    Object& view = Widget(canvas, "List", {0, 0, 200, 100});
    ScrollRect& scroll = view.Add<ScrollRect>();
    Object& content = Widget(view, "Content", {0, 0, 200, 300});
    scroll.content = content.Get<RectTransform>();
    int presses = 0;
    ButtonAt(content, "Slot", {0, 0, 200, 300}, &presses);
    LayoutSystem::Rebuild(scene);
    PointerInput input;
    input.Down(scene, 0, {100, 80});
    input.Move(scene, 0, {100, 75});  // a little jitter is still a tap
    EXPECT_FLOAT_EQ(scroll.scrollPosition, 0);
    input.Move(scene, 0, {100, 40});
    input.Move(scene, 0, {100, 30});
    // The content is 300 high in a viewport of 100, so 200 can be scrolled. The finger went from
    // 80 to 30, and the whole 50 counts, including the first 5 that were still taken for jitter.
    EXPECT_NEAR(scroll.scrollPosition, 50.0f / 200, 1e-5f);
    EXPECT_FALSE(input.Up(scene, 0, {100, 30}));
    EXPECT_EQ(presses, 0);
    input.Wheel(scene, {100, 50}, 1);  // one notch up
    EXPECT_FLOAT_EQ(scroll.scrollPosition, 0);
    // Two notches down move the list by 120 px, so one notch is 60. The notch up before it would
    // have gone from 50 to -10 and was stopped at 0.
    input.Wheel(scene, {100, 50}, -2);
    EXPECT_NEAR(scroll.scrollPosition, 120.0f / 200, 1e-5f);
}

TEST_F(UiInputTest, TapsFocusInputsAndKeysGoWhereTheyShould) {
    Object& canvas = NewCanvas("Canvas");
    Object& field = Widget(canvas, "NameInputField", {0, 0, 300, 50});
    field.Add<Image>();
    InputField& in = field.Add<InputField>();
    std::vector<std::string> ended;
    in.onEndEdit.push_back(TextAction::Of([&](const std::string& t) { ended.push_back(t); }));
    int attacks = 0, toggled = 0;
    Button& attack = ButtonAt(canvas, "AttackButton", {0, 100, 100, 100}, &attacks);
    Object& toggleObject = Widget(canvas, "SoundsToggle", {200, 100, 50, 50});
    toggleObject.Add<Toggle>().AddListener(BoolAction::Of([&](const bool&) { ++toggled; }));
    // The bindings sit on an object of their own, outside the canvas; PressKey is given the scene
    // and finds them there. One key leads to a button, the other to a toggle.
    KeyBindings& keys = scene.NewObject("Keys").Add<KeyBindings>();
    keys.Bind("1", &attack.GetObject());
    keys.Bind("M", &toggleObject);

    PointerInput input;
    EXPECT_TRUE(input.PressKey(scene, "1"));
    EXPECT_TRUE(input.PressKey(scene, "m")) << "key names match without regard to case";
    EXPECT_FALSE(input.PressKey(scene, "2"));
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(toggled, 1);

    input.Down(scene, 0, {10, 10});
    input.Up(scene, 0, {10, 10});
    ASSERT_EQ(input.Focused(scene), &in);
    input.TypeText(scene, "Ян");
    input.TypeText(scene, "a");
    input.Backspace(scene);
    // While an input has the focus, a key press and the typed character are separate calls:
    // PressKey refuses the digit and TypeText enters it.
    EXPECT_FALSE(input.PressKey(scene, "1")) << "typing a digit into a name presses nothing";
    input.TypeText(scene, "1");
    EXPECT_EQ(in.text, "Ян1");
    input.Submit(scene);
    EXPECT_EQ(input.Focused(scene), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"Ян1"}));

    // A tap elsewhere ends the edit too.
    input.Down(scene, 0, {10, 10});
    input.Up(scene, 0, {10, 10});
    input.Down(scene, 0, {50, 150});
    // The edit ends on the way down, before the release. The same tap goes on to press the attack
    // button on Up.
    EXPECT_EQ(ended.size(), 2u);
    input.Up(scene, 0, {50, 150});
    EXPECT_EQ(attacks, 2);

    // A disabled bound button refuses the key.
    attack.interactable = false;
    EXPECT_FALSE(input.PressKey(scene, "1"));
    EXPECT_EQ(attacks, 2);
}

// Keys press only what a tap could reach: a window over the screen takes them from what lies
// beneath, and Escape closes the window on top before it goes back.
TEST_F(UiInputTest, KeysReachOnlyWhatATapCouldAndEscapeClosesTheTopWindowFirst) {
    Object& canvas = NewCanvas("Canvas");
    int back = 0, attack = 0, closeLower = 0, closeUpper = 0;
    Button& backButton = ButtonAt(canvas, "BackButton", {0, 0, 100, 80}, &back);
    Button& attackButton = ButtonAt(canvas, "AttackButton", {0, 600, 100, 100}, &attack);
    KeyBindings& keys = scene.NewObject("Keys").Add<KeyBindings>();
    keys.Bind("Escape", &backButton.GetObject());
    keys.Bind("1", &attackButton.GetObject());
    PointerInput input;

    EXPECT_TRUE(input.PressKey(scene, "escape"));
    EXPECT_TRUE(input.PressKey(scene, "1"));
    EXPECT_EQ(back, 1);
    EXPECT_EQ(attack, 1);

    // Two windows, each dimming all beneath it, the upper one over the lower.
    Object& lowerCanvas = NewCanvas("LowerWindowCanvas", 5);
    Widget(lowerCanvas, "Dim", {0, 0, 1280, 720}).Add<Image>();
    ButtonAt(lowerCanvas, "LowerCloseButton", {600, 300, 80, 80}, &closeLower);
    Object& upperCanvas = NewCanvas("UpperWindowCanvas", 6);
    Widget(upperCanvas, "Dim", {0, 0, 1280, 720}).Add<Image>();
    ButtonAt(upperCanvas, "UpperCloseButton", {800, 300, 80, 80}, &closeUpper);

    EXPECT_FALSE(input.PressKey(scene, "1")) << "the attack lies under the windows";
    EXPECT_TRUE(input.PressKey(scene, "Escape"));
    EXPECT_EQ(closeUpper, 1);
    EXPECT_EQ(closeLower, 0);
    upperCanvas.SetActive(false);  // as its close button would
    EXPECT_TRUE(input.PressKey(scene, "Escape"));
    EXPECT_EQ(closeLower, 1);
    lowerCanvas.SetActive(false);
    EXPECT_TRUE(input.PressKey(scene, "Escape"));
    EXPECT_EQ(back, 2);
    EXPECT_EQ(attack, 1);
}

// Enter ends an edit and submits it; Escape and a tap elsewhere only end it.
TEST_F(UiInputTest, EnterSubmitsAnEditAndEscapeOnlyEndsIt) {
    Object& canvas = NewCanvas("Canvas");
    Object& field = Widget(canvas, "NameInputField", {0, 0, 300, 50});
    field.Add<Image>();
    InputField& in = field.Add<InputField>();
    int ended = 0;
    std::vector<std::string> submitted;
    in.onEndEdit.push_back(TextAction::Of([&](const std::string&) { ++ended; }));
    in.onSubmit.push_back(TextAction::Of([&](const std::string& t) { submitted.push_back(t); }));
    PointerInput input;
    auto focus = [&] {
        input.Down(scene, 0, {10, 10});
        input.Up(scene, 0, {10, 10});
        ASSERT_EQ(input.Focused(scene), &in);
    };
    focus();
    input.TypeText(scene, "Ян");
    input.EndEdit(scene);
    EXPECT_EQ(input.Focused(scene), nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(submitted.empty());
    focus();
    input.Submit(scene);
    EXPECT_EQ(input.Focused(scene), nullptr);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(submitted, (std::vector<std::string>{"Ян"}));
    input.Submit(scene);  // nothing focused: nothing submitted again
    EXPECT_EQ(submitted.size(), 1u);
}

}  // namespace
}  // namespace dh
