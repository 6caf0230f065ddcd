#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/TextMarkup.h"
#include "platform/ui/Utf8.h"

namespace dh {

// A letter and its look, readable in a failure.
static void PrintTo(const TextSpan& s, std::ostream* os) {
    *os << '"' << s.text << "\" rgb(" << s.color.r << ',' << s.color.g << ',' << s.color.b << ')'
        << (s.bold ? " bold" : "");
}

namespace {

// Half the pixel size a code point, a "W" nearly the whole size: wide letters are what overflow.
TextMetrics ScalingFont() {
    TextMetrics m;
    m.measure = [](std::string_view text, bool, int size) {
        float width = 0;
        for (std::size_t i = 0; i < text.size(); i += Utf8::SequenceLength(text, i))
            width += float(size) * (text[i] == 'W' ? 0.9f : 0.5f);
        return width;
    };
    m.lineSkip = [](int size) { return float(size) * 1.2f; };
    m.lineHeight = [](int size) { return float(size); };
    return m;
}

struct TextFitTest : ::testing::Test {
    Runtime rt;
    Scene scene{"Fit", 0};
    Text& text = MakeText();
    Text& MakeText() {
        Object& canvas = scene.NewObject("Canvas");
        canvas.Add<Canvas>();
        Object& o = canvas.AddChild("Name");
        o.Add<RectTransform>().SetRect({0, 0}, {100, 20}, {200, 40});
        Text& t = o.Add<Text>();
        t.wrap = false;
        return t;
    }
    bool Fits() const { return TextFit::Fits(TextFit::Needed(text, {200, 40}, ScalingFont()), {200, 40}); }
};

TEST_F(TextFitTest, ShrinksThenCutsByDrawnWidthAndKeepsWhatFits) {
    struct Case {
        std::string part;
        float size;        // expected font size
        const char* text;  // expected text, or nullptr for a cut one
    } cases[] = {
        {"Ace", 20, "Ace"},                                        // fits as authored
        {"abcdefghijklmnopqrst", 20, "abcdefghijklmnopqrst"},      // 200 px: just fits
        {"abcdefghijklmnopqrstuv", 18, "abcdefghijklmnopqrstuv"},  // shrinks one size
        {std::string(32, 'W'), 15, nullptr},
        {"Ж" + std::string(40, 'x'), 15, nullptr},
    };
    std::vector<std::string> log;
    int sink = Log::AddSink([&log](std::string_view line) { log.emplace_back(line); });
    for (const Case& c : cases) {
        log.clear();
        TextFit::ShowFitted(text, ScalingFont(), 20, 15, c.part);
        EXPECT_EQ(text.fontSize, c.size) << c.part;
        EXPECT_TRUE(Fits()) << c.part << " shown as " << text.text;
        if (c.text) {
            EXPECT_EQ(text.text, c.text);
            EXPECT_TRUE(log.empty()) << "a text that fits is not said to be cut: " << c.part;
            continue;
        }
        // Every cut is said, with the text's path, so that a check over the screens finds it.
        EXPECT_EQ(log, std::vector<std::string>{"the text of Canvas/Name is cut to fit its box: \"" +
                                                text.text + "\""});
        // The longest cut that fits: its start is the part's start, one more letter would not fit.
        ASSERT_GE(text.text.size(), 4u);
        std::string kept = text.text.substr(0, text.text.size() - std::string("\u2026").size());
        EXPECT_EQ(text.text.substr(kept.size()), "\u2026");
        EXPECT_EQ(c.part.rfind(kept, 0), 0u) << text.text;
        std::size_t points = Utf8::CodePointCount(kept);
        text.text = Utf8::Truncate(c.part, points + 1) + "\u2026";
        EXPECT_FALSE(Fits()) << text.text;
    }
    Log::RemoveSink(sink);
}

TEST_F(TextFitTest, ComposedTextsCutOnlyTheirPartAndGrowBackWhenItFits) {
    auto compose = [](std::string_view part) { return "#" + std::string(part) + "!"; };
    TextFit::ShowFitted(text, ScalingFont(), 20, 15, std::string(40, 'W'), compose);
    ASSERT_EQ(text.text.front(), '#');
    EXPECT_EQ(text.text.substr(text.text.size() - 4), "\u2026!");
    EXPECT_TRUE(Fits());
    TextFit::ShowFitted(text, ScalingFont(), 20, 15, "12", compose);
    EXPECT_EQ(text.text, "#12!");
    EXPECT_EQ(text.fontSize, 20);
    // Without a font backend nothing can be measured: the part is shown whole.
    TextFit::ShowFitted(text, TextMetrics{}, 20, 15, std::string(40, 'W'), compose);
    EXPECT_EQ(text.text, "#" + std::string(40, 'W') + "!");
    EXPECT_EQ(text.fontSize, 20);
}

// A caption gives way so that the numbers after it stay whole; only the last choice is ever cut.
TEST_F(TextFitTest, TheFirstChoiceThatFitsWholeAtAnAllowedSizeIsShown) {
    rt.SetMetrics(ScalingFont());
    const std::string digits = "1234567890123456789";  // 19 letters: 190 px at 20 px
    const std::string shorter = digits.substr(0, 16);
    const std::string caption = "Caption: ";
    struct Case {
        std::vector<std::string> choices;
        std::string shown;  // "" for a cut of the last choice
        float size;
    } cases[] = {
        {{"XP: 12", "12"}, "XP: 12", 20},
        {{caption + shorter, shorter}, caption + shorter, 16},
        {{caption + digits, digits}, digits, 20},
        {{std::string(40, 'x'), std::string(30, 'y')}, "", 15},
    };
    for (const Case& c : cases) {
        float authored = 20;
        text.fontSize = 20;
        TextFit::ShowFirstWhole(text, authored, c.choices);
        EXPECT_EQ(text.fontSize, c.size) << c.choices.front();
        EXPECT_TRUE(Fits()) << text.text;
        if (!c.shown.empty())
            EXPECT_EQ(text.text, c.shown);
        else
            EXPECT_EQ(text.text.rfind("yyy", 0), 0u) << text.text;
    }
}

TEST_F(TextFitTest, ACutThatKeepsTheEndShowsTheMostLastLettersThatFitAfterTheEllipsis) {
    const std::string part = "Ж" + std::string(40, 'x') + "end";
    TextFit::ShowFitted(text, ScalingFont(), 20, 15, part, {}, TextFit::Keep::End);
    EXPECT_EQ(text.fontSize, 15);
    EXPECT_TRUE(Fits()) << text.text;
    const std::string ellipsis = "\u2026";
    ASSERT_EQ(text.text.rfind(ellipsis, 0), 0u) << text.text;
    std::string kept = text.text.substr(ellipsis.size());
    ASSERT_GE(kept.size(), 3u);
    EXPECT_EQ(part.substr(part.size() - kept.size()), kept);
    text.text = ellipsis + part.substr(part.size() - kept.size() - 1);
    EXPECT_FALSE(Fits()) << "one more letter would not fit";
}

// Each shown code point with the look it is drawn in.
std::vector<TextSpan> Letters(std::string_view text) {
    std::vector<TextSpan> letters;
    for (const TextSpan& span : TextMarkup::Parse(text, true, Color::White(), false)) {
        for (std::size_t i = 0; i < span.text.size(); i += Utf8::SequenceLength(span.text, i))
            letters.push_back(
                {span.text.substr(i, Utf8::SequenceLength(span.text, i)), span.color, span.bold});
    }
    return letters;
}

// A cut of a part with markup keeps whole tags: the shown letters are the part's own, in their
// own look, and the text the part is set into keeps its look after it.
TEST_F(TextFitTest, ACutPartWithMarkupShowsItsLettersInTheirLookAndLeavesTheRestAlone) {
    auto compose = [](std::string_view part) { return std::string(part) + "|"; };
    struct Case {
        std::string part;
        TextFit::Keep keep;
    } cases[] = {
        // The box ends inside the colour tag: a letter-count cut would show "<c".
        {std::string(13, 'W') + "<color=#ff0000>" + std::string(10, 'x') + "</color>", TextFit::Keep::Start},
        // The box ends inside the coloured letters: their closing tag would be cut away.
        {"<color=#ff0000>" + std::string(40, 'W') + "</color>", TextFit::Keep::Start},
        {"<b>Жук " + std::string(30, 'W') + "</b> <color=#ff0000>x</color>", TextFit::Keep::Start},
        // Kept end: the bold tag opened before the cut must open again.
        {"<b>" + std::string(40, 'x') + "</b><color=#ff0000>end</color>", TextFit::Keep::End},
    };
    const std::string ellipsis = "\u2026";
    for (const Case& c : cases) {
        TextFit::ShowFitted(text, ScalingFont(), 20, 15, c.part, compose, c.keep);
        EXPECT_TRUE(Fits()) << text.text;
        std::vector<TextSpan> whole = Letters(c.part), shown = Letters(text.text);
        ASSERT_GE(shown.size(), 3u) << text.text;
        EXPECT_EQ(shown.back(), (TextSpan{"|", Color::White(), false})) << text.text;
        shown.pop_back();
        std::size_t at = c.keep == TextFit::Keep::Start ? shown.size() - 1 : 0;
        EXPECT_EQ(shown[at].text, ellipsis) << text.text;
        shown.erase(shown.begin() + std::ptrdiff_t(at));
        ASSERT_LT(shown.size(), whole.size());
        std::size_t offset = c.keep == TextFit::Keep::Start ? 0 : whole.size() - shown.size();
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], whole[offset + i]) << text.text << " at letter " << i;
        // The longest such cut: one more letter would not fit.
        text.text =
            compose(TextMarkup::Cut(c.part, shown.size() + 1, c.keep == TextFit::Keep::End, ellipsis, true));
        EXPECT_FALSE(Fits()) << text.text;
    }
}

}  // namespace
}  // namespace dh
