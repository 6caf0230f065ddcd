/*
 * Parses small documents under the name skills.json. A refused one must leave a null root and an
 * error that opens with the file name and line; an accepted one must give its values and the line
 * of a value found by JSON pointer.
 */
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

}  // namespace
}  // namespace dh
