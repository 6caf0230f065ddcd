/*
 * Checks the widgets by calling them directly, without pointer input: when buttons and toggles run
 * their handlers, how a text input filters, limits and shows what the player types, and what
 * becomes of pointers between parts when a template is copied. Handlers are lambdas or methods of
 * Counter, a component that records its calls so that their number and order can be compared.
 * Calls made for the player can be refused and do notify, while the WithoutNotify setters change
 * the value silently. The last test replaces the text metrics with simple arithmetic, so that
 * fitted font sizes can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/Toggle.h"

namespace dh {
namespace {

// Records what handlers were told. Being a component, it is copied along with a template, so a
// copy's handlers can be shown to reach the copy's own Counter. Both text events go into one list
// with a prefix, which keeps their order relative to each other.
class Counter : public Component {
public:
    void Hit() { ++hits; }
    void Switched(bool on) { values.push_back(on); }
    void Typed(const std::string& t) { texts.push_back("changed:" + t); }
    void Ended(const std::string& t) { texts.push_back("ended:" + t); }
    int hits = 0;
    std::vector<bool> values;
    std::vector<std::string> texts;
};

struct WidgetTest : ::testing::Test {
    Runtime rt;
    Scene scene{"Ui", 0};
};

TEST_F(WidgetTest, ButtonPressRunsHandlersOnlyWhenShownAndInteractable) {
    Object& parent = scene.NewObject("Window");
    Object& o = scene.NewObject("Button", &parent);
    Button& b = o.Add<Button>();
    std::vector<int> order;
    b.AddListener(Action::Of([&] { order.push_back(1); }));
    b.AddListener(Action::Of([&] { order.push_back(2); }));

    EXPECT_TRUE(b.Press());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    // Each entry makes one condition fail and then restores it, so a refusal has a single cause.
    struct Refusal {
        const char* why;
        std::function<void()> apply, undo;
    } refusals[] = {
        {"not interactable", [&] { b.interactable = false; }, [&] { b.interactable = true; }},
        {"object hidden", [&] { o.SetActive(false); }, [&] { o.SetActive(true); }},
        {"parent hidden", [&] { parent.SetActive(false); }, [&] { parent.SetActive(true); }},
        {"component disabled", [&] { b.SetEnabled(false); }, [&] { b.SetEnabled(true); }},
    };
    for (const Refusal& r : refusals) {
        order.clear();
        r.apply();
        EXPECT_FALSE(b.Press()) << r.why;
        EXPECT_TRUE(order.empty()) << r.why;
        r.undo();
        // Pressing again after the undo shows that the refusal came from this condition and left
        // nothing behind for the next entry. The refused press added nothing to the cleared list,
        // so two handlers give a size of 2.
        EXPECT_TRUE(b.Press()) << r.why;
        EXPECT_EQ(order.size(), 2u) << r.why;
    }
}

TEST_F(WidgetTest, AHandlerAddedDuringAPressRunsFromTheNextPress) {
    Button& b = scene.NewObject("Button").Add<Button>();
    int late = 0;
    // Each press adds one more handler. The second press runs the one added by the first, while
    // the one it adds itself has to wait, so late ends at 1 and not 2.
    b.AddListener(Action::Of([&] { b.AddListener(Action::Of([&] { ++late; })); }));
    b.Press();
    EXPECT_EQ(late, 0);
    b.Press();
    EXPECT_EQ(late, 1);
}

TEST_F(WidgetTest, ButtonTintShowsHeldAndDisabled) {
    Button& b = scene.NewObject("Button").Add<Button>();
    EXPECT_EQ(b.CurrentTint(), b.normalColor);
    b.SetHeld(true);
    EXPECT_EQ(b.CurrentTint(), b.pressedColor);
    // The button is still held here, so this also settles the precedence: disabled wins over
    // pressed.
    b.interactable = false;
    EXPECT_EQ(b.CurrentTint(), b.disabledColor);
}

TEST_F(WidgetTest, ToggleNotifiesOnlyWhenATapChangesIt) {
    Object& o = scene.NewObject("SoundsToggle");
    Toggle& t = o.Add<Toggle>();
    Counter& c = o.Add<Counter>();
    t.AddListener(BoolAction::Bind(&c, &Counter::Switched));

    t.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t.isOn);
    EXPECT_TRUE(c.values.empty());

    // The silent setter left the toggle on, so the flip turns it off and the handler is told the
    // new value, false.
    EXPECT_TRUE(t.Flip());
    EXPECT_FALSE(t.isOn);
    EXPECT_EQ(c.values, (std::vector<bool>{false}));

    t.SetIsOn(false);  // no change, no call
    EXPECT_EQ(c.values.size(), 1u);

    t.interactable = false;
    EXPECT_FALSE(t.Flip());
    EXPECT_FALSE(t.isOn);
    // Made interactable again first, so that the hidden object is the only reason for the next
    // refusal.
    t.interactable = true;
    o.SetActive(false);
    EXPECT_FALSE(t.Flip());
    EXPECT_EQ(c.values.size(), 1u);
}

TEST_F(WidgetTest, TemplateCopiesPointAtTheirOwnParts) {
    // The template stands outside the scene. Its widgets refer to each other by plain pointers,
    // and a copy that kept them would draw on and notify the template's parts.
    Object templ("Card");
    Image& img = templ.Add<Image>();
    Button& b = templ.Add<Button>();
    Counter& counter = templ.Add<Counter>();
    b.targetGraphic = &img;
    // Bound to an object and a method, not wrapped in a lambda, so the copy's handler can be aimed
    // at the copy's Counter; the counts at the end check that it is.
    b.AddListener(Action::Bind(&counter, &Counter::Hit));
    Object& knob = templ.AddChild("Knob");
    Image& knobImage = knob.Add<Image>();
    Toggle& t = templ.Add<Toggle>();
    t.graphic = &knobImage;
    t.targetGraphic = &img;
    t.AddListener(BoolAction::Bind(&counter, &Counter::Switched));
    Object& label = templ.AddChild("Text");
    Text& text = label.Add<Text>();
    Text& hint = templ.AddChild("Placeholder").Add<Text>();
    InputField& in = templ.Add<InputField>();
    in.textComponent = &text;
    in.placeholder = &hint;
    in.onEndEdit.push_back(TextAction::Bind(&counter, &Counter::Ended));
    KeyBindings& keys = templ.Add<KeyBindings>();
    keys.Bind("1", &knob);

    Object& copy = scene.Create(templ);
    Button* cb = copy.Get<Button>();
    Toggle* ct = copy.Get<Toggle>();
    InputField* ci = copy.Get<InputField>();
    Counter* cc = copy.Get<Counter>();
    EXPECT_EQ(cb->targetGraphic, copy.Get<Image>());
    EXPECT_EQ(ct->graphic, copy.FindChild("Knob")->Get<Image>());
    EXPECT_EQ(ct->targetGraphic, copy.Get<Image>());
    EXPECT_EQ(ci->textComponent, copy.FindChild("Text")->Get<Text>());
    EXPECT_EQ(ci->placeholder, copy.FindChild("Placeholder")->Get<Text>());
    EXPECT_EQ(copy.Get<KeyBindings>()->TargetFor("1"), copy.FindChild("Knob"));

    cb->Press();
    ct->Flip();
    ci->SetTextFromPlayer("x");
    EXPECT_EQ(cc->hits, 1);
    EXPECT_EQ(cc->values, (std::vector<bool>{true}));
    // No handler is bound to onValueChanged in the template, so the change itself leaves no entry
    // here.
    EXPECT_EQ(cc->texts, (std::vector<std::string>{"ended:x"}));
    EXPECT_EQ(counter.hits, 0) << "the template's own handlers stay untouched";
    EXPECT_TRUE(counter.values.empty());
    EXPECT_EQ(b.targetGraphic, &img);
}

TEST_F(WidgetTest, InputFieldLimitsInCodePointsAndTellsItsHandlers) {
    Object& o = scene.NewObject("NameInputField");
    InputField& in = o.Add<InputField>();
    Counter& c = o.Add<Counter>();
    Text& shown = scene.NewObject("Text", &o).Add<Text>();
    Text& hint = scene.NewObject("Placeholder", &o).Add<Text>();
    in.textComponent = &shown;
    in.placeholder = &hint;
    // The limit counts code points, not bytes: a Cyrillic letter takes two bytes in UTF-8 and each
    // of the emoji below takes four, yet five of either fit.
    in.characterLimit = 5;
    in.onValueChanged.push_back(TextAction::Bind(&c, &Counter::Typed));
    in.onEndEdit.push_back(TextAction::Bind(&c, &Counter::Ended));

    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Иван", "Иван"},
        {"Дмитрий", "Дмитр"},  // five letters, ten bytes
        {"abcdefgh", "abcde"},
        {"a\nb\tc\x1b", "abc"},  // control characters never reach the name
        {"<b>x</b>", "<b>x<"},   // shown as typed, never as markup
        {"🙂🙂🙂🙂🙂🙂", "🙂🙂🙂🙂🙂"},
    };
    for (const Case& k : cases) {
        c.texts.clear();
        EXPECT_TRUE(in.SetTextFromPlayer(k.typed));
        EXPECT_EQ(in.text, k.kept) << k.typed;
        EXPECT_EQ(shown.text, k.kept);
        EXPECT_FALSE(shown.richText);
        // One call from the player does a whole edit: first the change is told, then the end, both
        // with the text after filtering and cutting.
        EXPECT_EQ(c.texts, (std::vector<std::string>{std::string("changed:") + k.kept,
                                                     std::string("ended:") + k.kept}));
    }
    // The same text again changes nothing, but the edit still ends.
    c.texts.clear();
    // Relies on the last case above: seven emoji are cut to five, which is what the input already
    // holds.
    in.SetTextFromPlayer("🙂🙂🙂🙂🙂🙂🙂");
    EXPECT_EQ(c.texts, (std::vector<std::string>{"ended:🙂🙂🙂🙂🙂"}));

    EXPECT_FALSE(hint.Enabled());
    in.SetTextFromPlayer("");
    EXPECT_TRUE(hint.Enabled()) << "the placeholder shows while the input is empty";

    in.interactable = false;
    // Emptying the text just above was told to the handlers too, so the list is cleared before the
    // refusal is checked.
    c.texts.clear();
    EXPECT_FALSE(in.SetTextFromPlayer("Пётр"));
    EXPECT_EQ(in.text, "");
    EXPECT_TRUE(c.texts.empty());
}

TEST_F(WidgetTest, TypingAtTheCaretAndBackspaceWorkOnWholeLetters) {
    Object& o = scene.NewObject("NameInputField");
    InputField& in = o.Add<InputField>();
    Counter& c = o.Add<Counter>();
    in.characterLimit = 4;
    in.onValueChanged.push_back(TextAction::Bind(&c, &Counter::Typed));
    in.onEndEdit.push_back(TextAction::Bind(&c, &Counter::Ended));

    in.InsertFromPlayer("x");
    EXPECT_EQ(in.text, "") << "typing needs focus";
    ASSERT_TRUE(in.Focus());
    in.InsertFromPlayer("Ю");
    in.InsertFromPlayer("ля");
    // Three letters are in and the limit is 4, so one of the three marks is kept and the rest
    // dropped.
    in.InsertFromPlayer("!!!");
    EXPECT_EQ(in.text, "Юля!");
    in.InsertFromPlayer("?");
    EXPECT_EQ(in.text, "Юля!");
    in.BackspaceFromPlayer();
    in.BackspaceFromPlayer();
    EXPECT_EQ(in.text, "Юл");
    in.EndEdit();
    EXPECT_FALSE(in.Focused());
    // Three insertions, two deletions and the end make six entries. The refused "x" and the "?"
    // typed into a full input are missing, because neither changed the text.
    EXPECT_EQ(c.texts, (std::vector<std::string>{"changed:Ю", "changed:Юля", "changed:Юля!", "changed:Юля",
                                                 "changed:Юл", "ended:Юл"}));
    in.EndEdit();
    EXPECT_EQ(c.texts.size(), 6u) << "ending twice tells once";

    // The silent setter keeps to the limit of 4 as well, and needs no focus.
    in.SetTextWithoutNotify("Александр");
    EXPECT_EQ(in.text, "Алек");
    EXPECT_EQ(c.texts.size(), 6u);
}

TEST_F(WidgetTest, AnInputTooLongForItsBoxShrinksThenKeepsInViewTheEndBeingTyped) {
    TextMetrics halfSizeLetters;
    // A byte is half the font size wide, so widths are plain sums: 22 letters at size 20 make 220.
    // An ellipsis is three bytes in UTF-8 and counts as three letters.
    halfSizeLetters.measure = [](std::string_view text, bool, int size) {
        return float(text.size() * size) / 2;
    };
    halfSizeLetters.lineSkip = [](int size) { return float(size); };
    halfSizeLetters.lineHeight = [](int size) { return float(size); };
    rt.SetMetrics(halfSizeLetters);
    Object& canvas = scene.NewObject("Canvas");
    canvas.Add<Canvas>();
    Object& o = scene.NewObject("NameInputField", &canvas);
    o.Add<RectTransform>().SetRect({0, 0}, {110, 25}, {220, 50});
    InputField& in = o.Add<InputField>();
    Object& shownObject = scene.NewObject("Text", &o);
    // The text has 200 px of width to fit into, less than the 220 of the input around it.
    shownObject.Add<RectTransform>().SetRect({0, 0}, {100, 20}, {200, 40});
    Text& shown = shownObject.Add<Text>();
    shown.fontSize = 20;
    shown.wrap = false;
    in.textComponent = &shown;

    // 22 letters are 220 px at 20 px, 198 at 18.
    in.SetTextFromPlayer("abcdefghijklmnopqrstuv");
    EXPECT_EQ(shown.text, "abcdefghijklmnopqrstuv");
    // Size 19 would still be too wide, at 22 * 9.5 = 209; 18 is the largest whole size that fits.
    EXPECT_EQ(shown.fontSize, 18);
    in.SetTextFromPlayer("ok");
    EXPECT_EQ(shown.fontSize, 20) << "a short text grows back";

    const std::string longName = "start" + std::string(40, 'x') + "end";
    in.SetTextFromPlayer(longName);
    // The name has 48 letters, 360 px wide even at 15, so shrinking stops here and the text is cut
    // instead. At 7.5 px a byte, 26 bytes fit into 200, and the ellipsis takes three of them.
    EXPECT_EQ(shown.fontSize, 15);
    EXPECT_EQ(shown.text.rfind("start", 0), 0u) << shown.text;
    EXPECT_EQ(shown.text.substr(shown.text.size() - 3), "\u2026");
    ASSERT_TRUE(in.Focus());
    // The shown text is looked at after an Update that follows the change of focus; the same order
    // is kept below when the edit ends and the start of the name comes back.
    in.Update();
    EXPECT_EQ(shown.text.rfind("\u2026", 0), 0u) << "while typed, the end is kept: " << shown.text;
    EXPECT_EQ(shown.text.substr(shown.text.size() - 3), "end");
    EXPECT_EQ(in.text, longName) << "only the display is cut";
    in.EndEdit();
    in.Update();
    EXPECT_EQ(shown.text.rfind("start", 0), 0u) << shown.text;
}

}  // namespace
}  // namespace dh
