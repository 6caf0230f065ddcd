/*
 * Checks percent-encoding in both directions, for single values and for whole forms. The component
 * and form variants differ in the space, which is %20 in one and + in the other, so the decoder
 * has to be told which one it is reading. Malformed escapes make decoding fail as a whole, while
 * untidy separators are tolerated.
 */
#include "platform/net/UrlEncoding.h"

#include <gtest/gtest.h>

namespace dh {
namespace {

TEST(UrlEncoding, EncodesReservedBytesAndCyrillic) {
    struct Case {
        std::string text;
        std::string component;
        std::string form;
    };
    // The NUL case passes its length of 2, since a plain literal would end at the first zero byte.
    for (const Case& c : {
             Case{"plain-text_1.0~", "plain-text_1.0~", "plain-text_1.0~"},
             Case{"a b", "a%20b", "a+b"},
             Case{"a+b", "a%2Bb", "a%2Bb"},
             Case{"k=v&x=y", "k%3Dv%26x%3Dy", "k%3Dv%26x%3Dy"},
             Case{"Дуэль", "%D0%94%D1%83%D1%8D%D0%BB%D1%8C", "%D0%94%D1%83%D1%8D%D0%BB%D1%8C"},
             Case{"100%/?#", "100%25%2F%3F%23", "100%25%2F%3F%23"},
             Case{std::string("\0\n", 2), "%00%0A", "%00%0A"},
             Case{"", "", ""},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UrlEncoding::EncodeComponent(c.text), c.component);
        EXPECT_EQ(UrlEncoding::EncodeFormValue(c.text), c.form);
        // The flag decides whether + means a space; a literal plus survives both ways because it
        // was encoded as %2B.
        EXPECT_EQ(UrlEncoding::Decode(c.component, false), c.text);
        EXPECT_EQ(UrlEncoding::Decode(c.form, true), c.text);
    }
}

TEST(UrlEncoding, FormsRoundTrip) {
    UrlEncoding::Fields fields = {
        {"RankField", "id=1&username=A ce+Б&score=380"}, {"empty", ""}, {"с пробелом", "=&=&"}};
    std::string body = UrlEncoding::EncodeForm(fields);
    EXPECT_EQ(body.find(' '), std::string::npos);
    EXPECT_EQ(body.substr(0, 12), "RankField=id");
    // Field order, an empty value and separators inside a value must all survive the trip.
    EXPECT_EQ(UrlEncoding::DecodeForm(body), fields);
    EXPECT_EQ(UrlEncoding::EncodeForm({{"a", "1"}, {"b", "2"}}), "a=1&b=2");
}

TEST(UrlEncoding, DecodingAcceptsLowerCaseHexAndRejectsBrokenEscapes) {
    EXPECT_EQ(UrlEncoding::Decode("%d0%94", false), "Д");
    EXPECT_EQ(UrlEncoding::Decode("a+b", false), "a+b");
    for (const char* broken : {"%", "%4", "abc%", "%G1", "%1G", "x%zz"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(UrlEncoding::Decode(broken, true));
    }
    EXPECT_FALSE(UrlEncoding::DecodeForm("a=1&b=%4"));
    // Empty pieces between separators are skipped, and a name without = becomes a field with an
    // empty value.
    auto loose = UrlEncoding::DecodeForm("&flag&a=1&&");
    ASSERT_TRUE(loose);
    EXPECT_EQ(*loose, (UrlEncoding::Fields{{"flag", ""}, {"a", "1"}}));
}

}  // namespace
}  // namespace dh
