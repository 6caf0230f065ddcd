/*
 * Checks the steps that turn a response body into UTF-8: reading the charset from the content
 * type, converting from that charset, and repairing bytes that are not valid UTF-8. Damage is not
 * an error: the text comes back with U+FFFD in the bad places and the repaired flag set. Only a
 * charset that is not known makes a conversion fail.
 */
#include "platform/net/TextDecoding.h"

#include <gtest/gtest.h>

namespace dh {
namespace {

TEST(TextDecoding, FindsTheCharsetParameter) {
    struct Case {
        const char* contentType;
        const char* charset;
    };
    // The name comes back in lower case without quotes or surrounding spaces, and charsetx must
    // not match by its prefix.
    for (Case c : {Case{"text/plain", ""}, Case{"text/plain; charset=UTF-8", "utf-8"},
                   Case{"text/html;Charset=\"Windows-1251\"", "windows-1251"},
                   Case{"text/plain; format=flowed; charset=koi8-r", "koi8-r"},
                   Case{"text/plain; charset = iso-8859-1 ", "iso-8859-1"}, Case{"", ""},
                   Case{"text/plain; charsetx=utf-8", ""}}) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(TextDecoding::CharsetOf(c.contentType), c.charset);
    }
}

TEST(TextDecoding, KeepsValidUtf8AndReplacesEveryInvalidByte) {
    struct Case {
        std::string bytes;
        std::string text;
        bool repaired;
    };
    const std::string bad = "\xEF\xBF\xBD";
    // Each rejected byte gets its own U+FFFD, so F4 90 80 80 yields four. In D0 41 only D0 is
    // replaced, because 41 is a valid A by itself.
    for (const Case& c : {
             Case{"Привет 😀 ok", "Привет 😀 ok", false},
             Case{"\xC0\xAF", bad + bad, true},                      // overlong "/"
             Case{"\xED\xA0\x80", bad + bad + bad, true},            // a lone surrogate
             Case{"\xF4\x90\x80\x80", bad + bad + bad + bad, true},  // past U+10FFFF
             Case{"ab\xD0", "ab" + bad, true},                       // cut off at the end
             Case{"\xD0\x41", bad + "A", true},
         }) {
        bool repaired = false;
        EXPECT_EQ(TextDecoding::RepairUtf8(c.bytes, repaired), c.text);
        EXPECT_EQ(repaired, c.repaired);
    }
}

TEST(TextDecoding, ConvertsKnownCharsetsAndRefusesUnknownOnes) {
    auto cp1251 = TextDecoding::ToUtf8("\xD1\xF7\xB8\xF2 \xB9", "windows-1251");
    ASSERT_TRUE(cp1251.ok);
    EXPECT_EQ(cp1251.text, "Счёт №");
    EXPECT_FALSE(cp1251.repaired);

    // 0x98 is the one byte windows-1251 leaves undefined.
    auto hole = TextDecoding::ToUtf8("a\x98z", "windows-1251");
    ASSERT_TRUE(hole.ok);
    EXPECT_EQ(hole.text, "a\xEF\xBF\xBDz");
    EXPECT_TRUE(hole.repaired);

    std::string big(100000, '\xE9');
    // E9 takes two bytes in UTF-8 (C3 A9), so 100000 bytes grow to 200000 and the output outgrows
    // its input.
    auto latin = TextDecoding::ToUtf8(big, "iso-8859-1");
    ASSERT_TRUE(latin.ok);
    EXPECT_EQ(latin.text.size(), 200000u);

    for (const char* unknown : {"x-martian", "utf-8//translit", "../../etc", "ascii with space"}) {
        SCOPED_TRACE(unknown);
        auto result = TextDecoding::ToUtf8("hello", unknown);
        EXPECT_FALSE(result.ok);
        // The message must quote the refused name.
        EXPECT_NE(result.error.find(unknown), std::string::npos);
    }
}

}  // namespace
}  // namespace dh
