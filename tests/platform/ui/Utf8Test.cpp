// Strict UTF-8 where text enters the game: what is a code point, what is repaired for the screen
// and what a name keeps.
#include <gtest/gtest.h>

#include "platform/ui/Utf8.h"

namespace dh {
namespace {

// The rows below expect one of these for each rejected byte, not one for each broken sequence: E2
// 82 cut short before an a gives two of them, then the a.
const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Test, OnlyWellFormedSequencesAreCodePoints) {
    // Some literals are split in two because a hex escape takes in every hex digit that follows
    // it: \x80 directly before b would be read as one oversized escape.
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        std::string repaired;
    } cases[] = {
        {"ascii", "Ab 1", true, "Ab 1"},
        {"cyrillic", "\xD0\x98\xD0\xBC\xD1\x8F", true, "\xD0\x98\xD0\xBC\xD1\x8F"},
        {"three bytes, lowest", "\xE0\xA0\x80", true, "\xE0\xA0\x80"},
        {"last before surrogates", "\xED\x9F\xBF", true, "\xED\x9F\xBF"},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
        {"emoji", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"surrogate",
         "a\xED\xA0\x80"
         "b",
         false, "a" + kBad + kBad + kBad + "b"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, kBad + kBad + kBad + kBad},
        {"overlong of three", "\xE0\x80\x80", false, kBad + kBad + kBad},
        {"overlong of two", "\xC0\xAF", false, kBad + kBad},
        {"overlong of four", "\xF0\x8F\xBF\xBF", false, kBad + kBad + kBad + kBad},
        {"no lead byte", "\x80x", false, kBad + "x"},
        {"cut short at the end", "ok\xD0", false, "ok" + kBad},
        {"cut short inside",
         "\xE2\x82"
         "a",
         false, kBad + kBad + "a"},
        {"F5 and above", "\xF5\x80\x80\x80", false, kBad + kBad + kBad + kBad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8::IsValid(c.bytes), c.valid);
        // Starts false, so a valid row passes only if Repair does not raise it, and a malformed
        // row only if it does.
        bool repaired = false;
        EXPECT_EQ(Utf8::Repair(c.bytes, &repaired), c.repaired);
        EXPECT_EQ(repaired, !c.valid);
        // CleanTyped drops bad bytes where Repair replaces them, so only the validity of its
        // result is checked here.
        EXPECT_TRUE(Utf8::IsValid(Utf8::CleanTyped(c.bytes)));
    }
}

TEST(Utf8Test, ANameLosesMalformedBytesAndControlsAndIsCountedInCodePoints) {
    // C1 controls take two bytes in UTF-8: C2 80 to C2 9F are U+0080 to U+009F and go, while C2
    // A0, U+00A0, is the first code point past them and stays.
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
    } cases[] = {
        {"line break, tab, escape, delete",
         "a\nb\tc\x1B"
         "d\x7F",
         "abcd"},
        {"C1 controls",
         "a\xC2\x80"
         "b\xC2\x9F"
         "c\xC2\xA0",
         "abc\xC2\xA0"},
        {"surrogate and past the last code point",
         "N\xED\xA0\x80"
         "o\xF4\x90\x80\x80",
         "No"},
        {"overlong slash",
         "a\xC0\xAF"
         "b\xE0\x80\xAF",
         "ab"},
        {"kept as typed", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA \xF0\x9F\x98\x80",
         "\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA \xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8::CleanTyped(c.typed), c.kept);
    }
    // 24 letters of two bytes each and an emoji of four: 25 code points, cut to 24.
    std::string name;
    for (int i = 0; i < 24; ++i)
        name += "\xD0\xAF";
    EXPECT_EQ(Utf8::CodePointCount(name + "\xF0\x9F\x98\x80"), 25u);
    // The letters alone are 48 bytes, so a limit counted in bytes would stop after the twelfth.
    EXPECT_EQ(Utf8::Truncate(name + "\xF0\x9F\x98\x80", 24), name);
    // A stray byte counts as one and is cut whole, never splitting a sequence.
    EXPECT_EQ(Utf8::CodePointCount("\xED\xA0\x80"), 3u);
    // All four bytes of the emoji go together; taking off only one would leave F0 9F 98, which is
    // malformed.
    EXPECT_EQ(Utf8::DropLast("a\xF0\x9F\x98\x80"), "a");
}

}  // namespace
}  // namespace dh
