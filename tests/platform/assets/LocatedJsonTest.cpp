#include "platform/assets/LocatedJson.h"

#include <gtest/gtest.h>

#include <string>

namespace dh {
namespace {

TEST(LocatedJsonTest, ANameGivenTwiceInOneObjectIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        bool ok;
        const char* error;  // expected start of the error when refused
    };
    const Case cases[] = {
        {"{\n  \"a\": {\"x\": 1},\n  \"b\": {\"x\": 2}\n}\n", true, ""},  // same name, other objects
        {"{\n  \"a\": 1,\n  \"b\": 2,\n  \"a\": 3\n}\n", false,
         "skills.json:4: malformed JSON: \"a\" is given twice"},
        {"[\n  {\"hp\": 1},\n  {\"hp\": 2,\n   \"hp\": 3}\n]\n", false,
         "skills.json:4: malformed JSON: \"hp\" is given twice"},
        {"{\n  \"a\": [1,\n  2\n}\n", false, "skills.json:4: malformed JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LocatedJson doc;
        EXPECT_EQ(doc.Parse(c.text, "skills.json"), c.ok);
        // Searching back from position 0 can match only at the very start, so the text after the
        // expected part stays free.
        EXPECT_EQ(doc.Error().rfind(c.error, 0), 0u) << doc.Error();
        if (c.ok) {
            EXPECT_EQ(doc.Root()["b"]["x"], 2);
            EXPECT_EQ(doc.LineOf(nlohmann::json::json_pointer("/b/x")), 3);
        } else {
            EXPECT_TRUE(doc.Root().is_null()) << "a refused file gives no half-read document";
        }
    }
}

// Nesting is limited (a deep file is a damaged one, and would cost memory with every level), and
// lines are found through the tree of keys at any depth the limit allows.
TEST(LocatedJsonTest, NestingPastTheLimitIsRefusedWithItsLineAndLinesAreFoundAtEveryDepth) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "{\"a/b~\": [\n";
        text += "7";
        for (int i = 0; i < depth; ++i)
            text += "]}";
        return text;
    };
    LocatedJson doc;
    ASSERT_TRUE(doc.Parse(nested(LocatedJson::kMaxDepth / 2), "deep.json")) << doc.Error();
    std::string pointer;
    for (int i = 0; i < LocatedJson::kMaxDepth / 2; ++i)
        pointer += "/a~1b~0/0";
    EXPECT_EQ(doc.Root()[nlohmann::json::json_pointer(pointer)], 7);
    EXPECT_EQ(doc.LineOf(nlohmann::json::json_pointer(pointer)), LocatedJson::kMaxDepth / 2 + 1);
    EXPECT_EQ(doc.LineOf(nlohmann::json::json_pointer("/a~1b~0/0/a~1b~0")), 2);
    EXPECT_EQ(doc.LineOf(nlohmann::json::json_pointer("/a~1b~0/5/missing")), 1) << "the nearest value's line";

    EXPECT_FALSE(doc.Parse(nested(LocatedJson::kMaxDepth), "deep.json"));
    EXPECT_EQ(doc.Error(), "deep.json:33: malformed JSON: nested deeper than 64 levels");
    EXPECT_TRUE(doc.Root().is_null());
    // Two hundred thousand levels, as a damaged file may hold, end at the limit too.
    EXPECT_FALSE(doc.Parse(std::string(200000, '[') + std::string(200000, ']'), "deep.json"));
    EXPECT_EQ(doc.Error(), "deep.json:1: malformed JSON: nested deeper than 64 levels");
}

}  // namespace
}  // namespace dh
