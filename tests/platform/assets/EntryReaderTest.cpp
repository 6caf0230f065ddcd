/*
 * Runs a table of small JSON documents through EntryReader and compares both the value read and
 * the exact problem text. Each row pairs a document with a Read, a function that calls one reader
 * method and turns what its output then holds into text. That lets one loop cover numbers, flags,
 * colours and lists alike. A rejected field must leave its output as it was and add one problem
 * with file, line and place; a good one adds none.
 */
#include "platform/assets/EntryReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace dh {
namespace {

using Need = EntryReader::Need;
using Range = EntryReader::Range;
using Voice = EntryReader::Voice;
using Read = std::function<std::string(const EntryReader& root)>;

// The value under test is the member "f" of the entry "e": "e" on line 2, "f" on line 4.
std::string Doc(const std::string& value) {
    // "a" is the one member name that the Members read accepts, which makes "f" the unknown one
    // there.
    return "{\n  \"e\": {\n    \"a\": 1,\n    \"f\": " + value + "\n  }\n}\n";
}

// Each read starts from a default of -7 and shows what it holds afterwards.
template <class T>
std::string Shown(const T& value) {
    // Stream output sets the form of the expected texts: a bool shows as 1 or 0, and a float
    // without trailing zeros, such as 2.5.
    std::ostringstream out;
    out << value;
    return out.str();
}

Read NumberOf(const char* key, Range range = Range::Any(), Need need = Need::Optional) {
    return [=](const EntryReader& root) {
        float out = -7;
        root.At("e").Number(key, out, range, need);
        return Shown(out);
    };
}
Read Number(Range range = Range::Any()) {
    return NumberOf("f", range);
}
Read Integer(Range range) {
    return [=](const EntryReader& root) {
        int out = -7;
        root.At("e").Integer("f", out, range);
        return Shown(out);
    };
}
Read Flag() {
    return [](const EntryReader& root) {
        // A bool can't hold -7, so this read starts from false. The accepted case therefore uses
        // true, to be told apart from an untouched default.
        bool out = false;
        root.At("e").Flag("f", out);
        return Shown(out);
    };
}
Read Text() {
    return [](const EntryReader& root) {
        std::string out = "-7";
        root.At("e").Text("f", out);
        return out;
    };
}
Read Colour(EntryReader::ColourForm form) {
    return [=](const EntryReader& root) {
        // All four channels start at -7, so a colour that was only partly written would show.
        Color out{-7, -7, -7, -7};
        root.At("e").Colour("f", out, form);
        return Shown(out.r) + " " + Shown(out.g) + " " + Shown(out.b) + " " + Shown(out.a);
    };
}
Read Pair() {
    return [](const EntryReader& root) {
        float a = -7, b = -7;
        root.At("e").NumberPair("f", a, b, "[x, y]");
        return Shown(a) + " " + Shown(b);
    };
}
Read Numbers() {
    return [](const EntryReader& root) {
        std::vector<float> out;
        // The last two arguments bound the length of the list. Only the size is shown: 0 for [1,
        // "2"] means that the good first element was not kept either.
        root.At("e").Numbers("f", out, "[x, y] or [x, y, z]", 2, 3);
        return Shown(out.size());
    };
}
Read Texts() {
    return [](const EntryReader& root) {
        std::vector<std::string> out;
        root.At("e").Texts("f", out, "a list of names");
        return Shown(out.size());
    };
}
Read List() {
    return [](const EntryReader& root) {
        // At least one element is asked for, so [] counts as a fault. Here -7 stands for no list
        // being returned.
        auto list = root.At("e").List("f", "a list of keys", 1);
        return list ? Shown(list->Size()) : "-7";
    };
}
Read Members(const char* at) {
    return [=](const EntryReader& root) {
        EntryReader place = std::string(at) == "e" ? root.At("e") : root.At("e").At("f");
        // The result tells whether the place is an object at all. An unknown member is reported
        // but still gives 1; a list in place of the object gives 0.
        return Shown(place.Members({"a"}));
    };
}
Read SoleList() {
    return [](const EntryReader& root) {
        auto list = root.SoleList("list");
        return list ? Shown(list->Size()) : "-7";
    };
}

struct Case {
    std::string doc;
    Voice voice;
    Read read;
    std::string out;      // what the read holds afterwards
    std::string problem;  // the one problem it reports, or none
};

TEST(EntryReaderTest, ReadsGoodFieldsAndReportsBadOnesWithTheirLine) {
    // The voice changes only the wording of a problem: "expected a number" in one, "\"f\" must be
    // a number" in the other. The value left behind is the same.
    const Voice E = Voice::Expected, F = Voice::FieldMustBe;
    // Several rows sit on an edge. 0.95 and 0.05 equal their bounds and are accepted. 4294967296
    // is 2^32, too big for a 32-bit int, and is refused even with Range::Any instead of wrapping
    // to 0. "#ff000000" has alpha 0, while the list [1, 0, 0] leaves alpha out and gets 1. In the
    // escaped name, "~" becomes "~0" and "/" becomes "~1", as in a JSON Pointer.
    const Case cases[] = {
        {Doc("2.5"), E, Number(), "2.5", ""},
        {Doc("\"x\""), E, Number(), "-7", "doc.json:4: expected a number (at /e/f)"},
        {Doc("\"x\""), F, Number(), "-7", "doc.json:4: \"f\" must be a number (at /e/f)"},
        {Doc("0.95"), E, Number(Range::Between(0, 0.95f)), "0.95", ""},
        {Doc("1.5"), E, Number(Range::Between(0, 1)), "-7",
         "doc.json:4: f must lie between 0 and 1 (at /e/f)"},
        {Doc("0.05"), F, Number(Range::AtLeast(0.05f)), "0.05", ""},
        {Doc("2000000"), F, Number(Range::AtLeast(0)), "-7", "doc.json:4: \"f\" is out of range (at /e/f)"},
        {Doc("3"), E, Integer(Range::Between(1, 8)), "3", ""},
        {Doc("9"), E, Integer(Range::Between(1, 8)), "-7",
         "doc.json:4: expected a whole number from 1 to 8 (at /e/f)"},
        {Doc("2.5"), F, Integer(Range::Between(0, 100)), "-7",
         "doc.json:4: \"f\" must be a whole number from 0 to 100 (at /e/f)"},
        {Doc("2.5"), F, Integer(Range::AtLeast(1)), "-7",
         "doc.json:4: \"f\" must be a whole number (at /e/f)"},
        {Doc("0"), F, Integer(Range::AtLeast(1)), "-7", "doc.json:4: \"f\" is out of range (at /e/f)"},
        {Doc("4294967296"), E, Integer(Range::Any()), "-7", "doc.json:4: \"f\" is out of range (at /e/f)"},
        {Doc("true"), E, Flag(), "1", ""},
        {Doc("1"), F, Flag(), "0", "doc.json:4: \"f\" must be true or false (at /e/f)"},
        {Doc("\"hi\""), F, Text(), "hi", ""},
        {Doc("3"), E, Text(), "-7", "doc.json:4: expected a text (at /e/f)"},
        {Doc("\"#ff000000\""), F, Colour(EntryReader::ColourForm::Hex), "1 0 0 0", ""},
        {Doc("[1, 0, 0]"), F, Colour(EntryReader::ColourForm::Hex), "-7 -7 -7 -7",
         "doc.json:4: \"f\" must be \"#rrggbb\" or \"#rrggbbaa\" (at /e/f)"},
        {Doc("[1, 0, 0]"), E, Colour(EntryReader::ColourForm::HexOrList), "1 0 0 1", ""},
        {Doc("\"red\""), E, Colour(EntryReader::ColourForm::HexOrList), "-7 -7 -7 -7",
         "doc.json:4: expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] (at /e/f)"},
        {Doc("[1, 2]"), F, Pair(), "1 2", ""},
        {Doc("[1]"), F, Pair(), "-7 -7", "doc.json:4: \"f\" must be [x, y] (at /e/f)"},
        {Doc("[1, 2, 3]"), E, Numbers(), "3", ""},
        {Doc("[1, \"2\"]"), E, Numbers(), "0", "doc.json:4: expected [x, y] or [x, y, z] (at /e/f)"},
        {Doc("[\"a\", 1]"), E, Texts(), "0", "doc.json:4: expected a list of names (at /e/f)"},
        {Doc("[]"), E, List(), "-7", "doc.json:4: expected a list of keys (at /e/f)"},
        {Doc("[{}]"), E, List(), "1", ""},
        // A missing field is told on its entry's line; an optional one leaves the default.
        {Doc("1"), F, NumberOf("g", Range::Any(), Need::Required), "-7",
         "doc.json:2: missing field \"g\" (at /e)"},
        {Doc("1"), F, NumberOf("g"), "-7", ""},
        {Doc("1"), E, Members("e"), "1", "doc.json:4: unknown field \"f\" (at /e/f)"},
        {Doc("[1]"), E, Members("f"), "0", "doc.json:4: expected an object (at /e/f)"},
        // Names are escaped in the place they are reported at.
        {"{ \"list\": [1, 2],\n  \"odd~/name\": 0 }", F, SoleList(), "2",
         "doc.json:2: unknown field \"odd~/name\" (at /odd~0~1name)"},
        {"[]", F, SoleList(), "-7", "doc.json:1: expected an object with a list \"list\" (at /)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        LocatedJson doc;
        // The faulty values are still well-formed JSON, so parsing has to succeed before the read
        // can be judged.
        ASSERT_TRUE(doc.Parse(c.doc, "doc.json")) << doc.Error();
        std::vector<std::string> problems;
        EXPECT_EQ(c.read(EntryReader(doc, problems, c.voice)), c.out);
        // Joining the problems checks their number too: a second one would lengthen the text, and
        // a good field must leave it empty.
        std::string all;
        for (const std::string& p : problems)
            all += p;
        EXPECT_EQ(all, c.problem);
    }
}

}  // namespace
}  // namespace dh
