#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMarkup.h"

namespace dh {
namespace {

const Color kBase{1, 1, 1, 1};
const Color kGreen{0x4d / 255.0f, 0xac / 255.0f, 0x26 / 255.0f, 1};
const Color kRed{1, 0, 0, 1};

TEST(TextMarkup, ParsesColourAndBoldSpans) {
    struct Case {
        const char* text;
        std::vector<TextSpan> spans;
    } cases[] = {
        {"plain", {{"plain", kBase, false}}},
        {"a <color=#4dac26>green</color> b",
         {{"a ", kBase, false}, {"green", kGreen, false}, {" b", kBase, false}}},
        // Nested: the inner colour wins inside, the outer resumes after it.
        {"<color=#ff0000>r<color=#4dac26>g</color>r</color>",
         {{"r", kRed, false}, {"g", kGreen, false}, {"r", kRed, false}}},
        // Left open: runs to the end.
        {"x<color=#ff0000>open", {{"x", kBase, false}, {"open", kRed, false}}},
        // A closing tag with nothing open shows as typed.
        {"a</color>b", {{"a</color>b", kBase, false}}},
        // Not understood: shown as typed.
        {"<color=#zz0000>x</color>", {{"<color=#zz0000>x</color>", kBase, false}}},
        {"<size=40>big</size>", {{"<size=40>big</size>", kBase, false}}},
        {"a < b and c > d", {{"a < b and c > d", kBase, false}}},
        {"1 <2 <b>3</b>", {{"1 <2 ", kBase, false}, {"3", kBase, true}}},
        {"<b>bold <color=red>both</color></b>", {{"bold ", kBase, true}, {"both", kRed, true}}},
        {"<color=#ff000080>half</color>", {{"half", {1, 0, 0, 128 / 255.0f}, false}}},
        {"line1\n<color=#ff0000>line2</color>", {{"line1\n", kBase, false}, {"line2", kRed, false}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<TextSpan> spans = TextMarkup::Parse(c.text, true, kBase, false);
        ASSERT_EQ(spans.size(), c.spans.size()) << c.text;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text) << c.text;
            EXPECT_EQ(spans[i].bold, c.spans[i].bold) << c.text;
            EXPECT_NEAR(spans[i].color.r, c.spans[i].color.r, 1e-6f) << c.text;
            EXPECT_NEAR(spans[i].color.g, c.spans[i].color.g, 1e-6f) << c.text;
            EXPECT_NEAR(spans[i].color.a, c.spans[i].color.a, 1e-6f) << c.text;
        }
    }
}

TEST(TextMarkup, RichTextOffShowsMarkupAsTyped) {
    Text t;
    t.text = "<color=#ff0000>Hacker</color>";
    t.richText = false;
    EXPECT_EQ(t.PlainText(), "<color=#ff0000>Hacker</color>");
    auto spans = TextMarkup::Parse(t.text, false, kBase, false);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, t.text);
    t.richText = true;
    EXPECT_EQ(t.PlainText(), "Hacker");
}

TEST(TextMarkup, CutsBetweenShownLettersAndKeepsStylesBalanced) {
    struct Case {
        const char* text;
        std::size_t kept;
        bool keepEnd;
        bool richText;
        const char* cut;
    } cases[] = {
        {"ab<color=red>cd</color>ef", 3, false, true, "ab<color=red>c~</color>"},
        {"ab<color=red>cd</color>ef", 2, false, true, "ab~"},  // no empty style after the last letter
        {"<b>x<color=red>y</color>z</b>w", 2, false, true, "<b>x<color=red>y~</color></b>"},
        {"<color=red><b>x</color>y</b>", 1, false, true, "<color=red><b>x~</b></color>"},
        {"Жу<b>ук</b>", 3, false, true, "Жу<b>у~</b>"},
        {"a</color>b<size=9>c", 4, false, true, "a</c~"},  // tags that are not markup are letters
        {"<b>abc</b>", 4, false, false, "<b>a~"},          // without markup every character shows
        {"ab<color=red>cd</color>ef", 3, true, true, "<color=red>~d</color>ef"},
        {"<b>abc</b>", 2, true, true, "<b>~bc</b>"},
        {"<b>ab</b><color=red>cd</color>", 2, true, true, "<b>~</b><color=red>cd</color>"},
        {"abc", 0, true, true, "~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextMarkup::Cut(c.text, c.kept, c.keepEnd, "~", c.richText), c.cut)
            << c.text << " kept " << c.kept << (c.keepEnd ? " from the end" : "");
    }
    EXPECT_EQ(TextMarkup::VisibleCount("<b>Жу</b>a</color>", true), 11u);
    EXPECT_EQ(TextMarkup::VisibleCount("<b>Жу</b>", false), 9u);
}

// Every code point is 10 wide; spaces too.
float Fixed(std::string_view s, bool) {
    float n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80 ? 10.0f : 0.0f;
    return n;
}

std::vector<std::string> LineTexts(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const TextLine& l : lines) {
        std::string s;
        for (const TextSpan& span : l.spans)
            s += span.text;
        out.push_back(s);
    }
    return out;
}

TEST(TextLayout, BreaksAtLineBreaksAndWrapsBetweenWords) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one two three", 75, {"one two", "three"}},
        {"one two three", 70, {"one two", "three"}},
        {"one two three", 69, {"one", "two", "three"}},
        {"a\nb\n\nc", 0, {"a", "b", "", "c"}},
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},  // a word wider than the line
        {"Привет мир всем", 100, {"Привет мир", "всем"}},
        {"ab   cd", 40, {"ab", "cd"}},  // the spaces at a wrap are dropped
        {"trailing ", 0, {"trailing "}},
    };
    for (const Case& c : cases) {
        auto spans = TextMarkup::Parse(c.text, true, kBase, false);
        auto lines = TextLayout::Lines(spans, c.width, Fixed);
        EXPECT_EQ(LineTexts(lines), c.lines) << c.text << " @" << c.width;
        for (const TextLine& l : lines) {
            if (c.width > 0) {
                EXPECT_LE(l.width, c.width) << c.text;
            }
        }
    }
}

TEST(TextLayout, AWordSplitAcrossColoursWrapsAsOneWord) {
    auto spans = TextMarkup::Parse("hp <color=#ff0000>75</color>/120", true, kBase, false);
    auto lines = TextLayout::Lines(spans, 60, Fixed);
    ASSERT_EQ(LineTexts(lines), (std::vector<std::string>{"hp", "75/120"}));
    ASSERT_EQ(lines[1].spans.size(), 2u);
    EXPECT_EQ(lines[1].spans[0].color, kRed);
    EXPECT_FLOAT_EQ(lines[1].width, 60);
}

// Drawn as a whole, a run of text can be wider than its words measured one by one (a font's
// kerning and hinting); the wrap goes by the drawn width, so no drawn line passes the box.
TEST(TextLayout, WrapsByTheWidthTheLineIsDrawnWith) {
    // Every letter 10 wide, and each space inside a measured run 4 more.
    auto widening = [](std::string_view t, bool) {
        float spaces = 0;
        for (std::size_t i = 1; i + 1 < t.size(); ++i)
            spaces += t[i] == ' ' ? 4.0f : 0.0f;
        return float(t.size()) * 10 + spaces;
    };
    auto spans = TextMarkup::Parse("aa bb cc", true, kBase, false);
    auto lines = TextLayout::Lines(spans, 80, widening);
    ASSERT_EQ(LineTexts(lines), (std::vector<std::string>{"aa bb", "cc"}));
    for (const TextLine& l : lines) {
        float drawn = 0;
        for (const TextSpan& span : l.spans)
            drawn += widening(span.text, span.bold);
        EXPECT_LE(drawn, 80) << LineTexts({l})[0];
    }
}

// The other way round (each measured piece rounded up on its own): a word that fits its line as
// drawn is neither moved nor broken between its letters.
TEST(TextLayout, AWordThatFitsAsDrawnStaysWhole) {
    auto roundedUp = [](std::string_view t, bool) { return float(t.size()) * 10 + 2; };
    auto spans = TextMarkup::Parse("aa bb cc dd", true, kBase, false);
    // "aa bb" is drawn 52 wide, its pieces add up to 56; with " cc" the drawn line is 86 wide.
    auto lines = TextLayout::Lines(spans, 88, roundedUp);
    EXPECT_EQ(LineTexts(lines), (std::vector<std::string>{"aa bb cc", "dd"}));
}

}  // namespace
}  // namespace dh
