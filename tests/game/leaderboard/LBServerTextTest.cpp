/*
 * Checks the two helpers that prepare server text for the board. Shortened cuts a text to a number
 * of code points and drops bytes and characters that cannot be shown, while WholeNumber gives a
 * value only for plain digits that fit an int. Both are called directly, without a world.
 */
#include "game/leaderboard/LBServerText.h"

#include <gtest/gtest.h>

#include <string>

namespace dh {
namespace {

std::string Times(const std::string& piece, int n) {
    std::string all;
    for (int i = 0; i < n; ++i)
        all += piece;
    return all;
}

// The limit counts the ellipsis too: with 32 allowed, 33 letters become 31 and the ellipsis.
// Dropped bytes do not count towards it.
TEST(LBServerTextTest, TextsAreCutToCodePointsWithAnEllipsis) {
    const std::string ellipsis = "\u2026";
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"empty", "", ""},
        {"short", "Ace", "Ace"},
        {"exactly the limit", Times("a", 32), Times("a", 32)},
        {"one past it", Times("a", 33), Times("a", 31) + ellipsis},
        {"Cyrillic counts letters, not bytes", Times("Ж", 32), Times("Ж", 32)},
        {"Cyrillic cut between letters", Times("Ж", 40), Times("Ж", 31) + ellipsis},
        {"four-byte characters", Times("\U0001F600", 33), Times("\U0001F600", 31) + ellipsis},
        {"stray bytes are dropped", Times("\xff", 33), ""},
        {"so are surrogates and overlong forms", "a\xED\xA0\x80" + Times("b", 31) + "\xE0\x80\x80",
         "a" + Times("b", 31)},
        {"and line breaks and tabs", "Top\nplayer\t1", "Topplayer1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LBServerText::Shortened(c.text), c.shown) << c.what;
    EXPECT_EQ(LBServerText::Shortened("abcdef", 3), "ab" + ellipsis);
}

TEST(LBServerTextTest, OnlyDigitsThatFitAnIntAreAWholeNumber) {
    EXPECT_EQ(LBServerText::WholeNumber("0"), 0);
    // White space around the digits is ignored, but inside them it makes the text invalid, as "1
    // 2" below shows.
    EXPECT_EQ(LBServerText::WholeNumber(" 2451\r\n"), 2451);
    // The largest 32-bit int; one more is refused below.
    EXPECT_EQ(LBServerText::WholeNumber("2147483647"), 2147483647);
    for (const char* bad : {"", " ", "-", "-3", "+3", "1.5", "1e5", "12a", "0x10", "2147483648", "1 2"})
        EXPECT_FALSE(LBServerText::WholeNumber(bad).has_value()) << '"' << bad << '"';
}

}  // namespace
}  // namespace dh
