/*
 * Feeds LevelsLoader small JSON texts from memory and compares the levels and warnings that come
 * out. Doc() builds a text of two levels with a fixed layout, tests swap parts of it, and Load()
 * runs the loader over the result with the fixture's characters and pictures. The line numbers in
 * the expected warnings rest on that layout, so a line break added to Doc() or to the good fields
 * shifts them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "scenes/levels/LevelsLoader.h"

namespace dh {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// Six ordinary characters and a secret one; pictures for two levels.
struct LevelsLoaderTest : ::testing::Test {
    // Both members live in the fixture so that they outlast each loader, which is given the
    // address of `pictures`.
    std::vector<CharacterDefinition> characters;
    PictureLibrary pictures;

    void SetUp() override {
        for (const char* name : {"char42", "char01", "char02", "char03", "char04", "char05", "char31"}) {
            // Only the bare name is set; the levels refer to a character by its key code, so
            // "char01" appears there as "char01_player".
            characters.emplace_back();
            characters.back().name = name;
        }
        // Marks the last name of the list above, "char31"; a name added after it would become the
        // secret one instead.
        characters.back().secret = true;
        // "bg_b3" stands on neither good level. It is defined so that the case with three
        // backgrounds is about their number and not about a missing picture.
        for (const char* name : {"pic_a", "pic_b", "bg_a1", "bg_a2", "bg_b1", "bg_b2", "bg_b3"})
            pictures.Define(name);
    }

    // Level "a" starts on line 3 with its fields on line 4, level "b" on line 5 with its fields on line
    // 6; `a` and `b` replace those fields.
    static std::string Doc(const std::string& a, const std::string& b) {
        // The backgrounds of level "a" are fixed here while those of "b" come in with its fields,
        // so the cases about backgrounds change `b`. Each argument follows a comma, so it has to
        // hold at least one field and start with a field name.
        return "{\n"
               "  \"levels\": [\n"
               "    { \"id\": \"a\", \"name\": \"key_a\", \"picture\": \"pic_a\", \"backgrounds\": "
               "[\"bg_a1\", "
               "\"bg_a2\"],\n"
               "      " +
               a +
               " },\n"
               "    { \"id\": \"b\", \"name\": \"key_b\", \"picture\": \"pic_b\",\n"
               "      " +
               b +
               " }\n"
               "  ]\n"
               "}\n";
    }
    // Three characters is the least a level may have. Together the two good levels place each of
    // the six ordinary characters once, so taking out or swapping any one of them breaks a rule.
    static constexpr const char* kGoodA =
        "\"characters\": [\"char01_player\", \"char02_player\", \"char03_player\"], \"strength\": 0, "
        "\"default\": "
        "true, \"at\": [200, 200]";
    // Two backgrounds is the one number that passes: fewer is too few for a level, and more than
    // the window shows is reported too.
    static constexpr const char* kGoodB =
        "\"backgrounds\": [\"bg_b1\", \"bg_b2\"], \"characters\": [\"char04_player\", "
        "\"char05_player\", \"char42_player\"], \"strength\": 2, \"previous\": [\"a\"], \"at\": [900, 400]";

    // Hands back the loader itself, so a test can ask it for levels, warnings and indexes. The
    // expected warnings begin with the file name given here.
    LevelsLoader Load(const std::string& text) {
        LevelsLoader loader(characters, &pictures);
        loader.LoadText(text, "levels.json");
        return loader;
    }
};

TEST_F(LevelsLoaderTest, SoundLevelsLoadAsWritten) {
    LevelsLoader loader = Load(Doc(kGoodA, kGoodB));
    EXPECT_TRUE(loader.Warnings().empty()) << Joined(loader.Warnings());
    ASSERT_EQ(loader.Levels().size(), 2u);
    const LevelDefinition& b = loader.Levels()[1];
    EXPECT_EQ(b.id, "b");
    EXPECT_EQ(b.line, 5);
    EXPECT_EQ(b.nameKey, "key_b");
    EXPECT_EQ(b.picture, "pic_b");
    EXPECT_EQ(b.backgrounds, (std::vector<std::string>{"bg_b1", "bg_b2"}));
    EXPECT_EQ(b.characters, (std::vector<std::string>{"char04_player", "char05_player", "char42_player"}));
    EXPECT_EQ(b.strength, 2);
    // Level "b" has no "default" field, and leaving it out means false.
    EXPECT_FALSE(b.isDefault);
    EXPECT_TRUE(loader.Levels()[0].isDefault);
    EXPECT_EQ(b.previous, std::vector<std::string>{"a"});
    EXPECT_EQ(b.at, Vec2(900, 400));
    // Indexes count from 0 in the order of the file, and an unknown id gives -1.
    EXPECT_EQ(loader.IndexOf("b"), 1);
    EXPECT_EQ(loader.IndexOf("c"), -1);
}

TEST_F(LevelsLoaderTest, BadEntriesAreReportedWithFileAndLine) {
    struct Case {
        const char* what;
        std::string a, b;
        std::string warning;  // the start of a warning that must be there
    };
    const std::string goodB = kGoodB;
    const std::string goodA = kGoodA;
    // Works on a copy, so each case starts from the good fields. Only the first match is replaced,
    // and `from` must occur in them: otherwise find() gives npos and replace() throws
    // std::out_of_range.
    auto withB = [&](const std::string& from, const std::string& to) {
        std::string b = goodB;
        b.replace(b.find(from), from.size(), to);
        return b;
    };
    auto withA = [&](const std::string& from, const std::string& to) {
        std::string a = goodA;
        a.replace(a.find(from), from.size(), to);
        return a;
    };
    // One change can break two rules. Without "char05_player" level "b" has two characters and
    // that character stands nowhere, so the same text appears twice here, once for each warning.
    // For "strength falls" it is level "a" that is raised, to 3 against the 2 of "b", yet the
    // warning names the later level.
    const Case cases[] = {
        {"unknown key code", goodA, withB("char05_player", "char99_player"),
         "levels.json:6: \"char99_player\" is no player key code"},
        {"enemy key code", goodA, withB("char05_player", "char05_enemy"),
         "levels.json:6: \"char05_enemy\" is no player key code"},
        {"secret character", goodA, withB("char05_player", "char31_player"),
         "levels.json:6: secret character \"char31_player\" stands on no level"},
        {"character on two levels", goodA, withB("char05_player", "char01_player"),
         "levels.json:6: \"char01_player\" is already on level \"a\""},
        {"character on no level", goodA, withB(", \"char05_player\"", ""),
         "levels.json:2: \"char05_player\" stands on no level"},
        {"too few characters", goodA, withB(", \"char05_player\"", ""), "levels.json:6: a level has 3 or 4"},
        {"too few backgrounds", goodA, withB(", \"bg_b2\"", ""),
         "levels.json:6: a level needs at least 2 backgrounds"},
        {"more backgrounds than the window shows", goodA, withB("\"bg_b2\"", "\"bg_b2\", \"bg_b3\""),
         "levels.json:6: the level window shows 2 backgrounds, not 3"},
        {"missing background art", goodA, withB("bg_b2", "bg_none"), "levels.json:6: no picture \"bg_none\""},
        {"unknown previous level", goodA, withB("[\"a\"]", "[\"zz\"]"), "levels.json:6: no level \"zz\""},
        {"previous is itself", goodA, withB("[\"a\"]", "[\"b\"]"),
         "levels.json:6: a level cannot come before itself"},
        {"no way to open", goodA, withB(", \"previous\": [\"a\"]", ""),
         "levels.json:5: level \"b\" is no default level and has no previous level"},
        {"no default level", withA(", \"default\": true", ""), goodB,
         "levels.json:2: no level is a default level"},
        {"strength falls", withA("\"strength\": 0", "\"strength\": 3"), goodB,
         "levels.json:5: level \"b\" is weaker than the level before it"},
        {"negative strength", goodA, withB("\"strength\": 2", "\"strength\": -1"),
         "levels.json:6: \"strength\" must be a whole number"},
        {"card off the map", goodA, withB("[900, 400]", "[1900, 400]"),
         "levels.json:6: the level's card at \"at\" reaches outside the map picture"},
        {"card over the map's edge", goodA, withB("[900, 400]", "[900, 630]"),
         "levels.json:6: the level's card at \"at\" reaches outside the map picture"},
        {"unknown field", withA("\"at\"", "\"colour\": 1, \"at\""), goodB,
         "levels.json:4: unknown field \"colour\""},
        {"missing field", goodA, withB(", \"strength\": 2", ""), "levels.json:5: missing field \"strength\""},
    };
    for (const Case& c : cases) {
        LevelsLoader loader = Load(Doc(c.a, c.b));
        // Other warnings may come along, so the expected one only has to be among them. rfind()
        // from position 0 can match only at the start, which makes it a prefix test.
        bool found = false;
        for (const std::string& w : loader.Warnings())
            found = found || w.rfind(c.warning, 0) == 0;
        EXPECT_TRUE(found) << c.what << ": expected \"" << c.warning << "\" among\n"
                           << Joined(loader.Warnings());
    }
}

TEST_F(LevelsLoaderTest, MissingLevelPictureIsReported) {
    std::string text = Doc(kGoodA, kGoodB);
    // The picture's name is part of Doc() and not of the fields passed in, so it is replaced in
    // the finished text.
    text.replace(text.find("pic_b"), 5, "pic_none");
    LevelsLoader loader = Load(text);
    // Exactly one warning: a missing picture must not set off others. The assertion also guards
    // the index below.
    ASSERT_EQ(loader.Warnings().size(), 1u) << Joined(loader.Warnings());
    EXPECT_EQ(loader.Warnings()[0].rfind("levels.json:5: no picture \"pic_none\"", 0), 0u)
        << loader.Warnings()[0];
}

TEST_F(LevelsLoaderTest, WhatIsBadIsLeftOutAndTheRestStaysUsable) {
    std::string b = kGoodB;
    // 13 and 5 are the lengths of the names being replaced.
    b.replace(b.find("char05_player"), 13, "char99_player");
    b.replace(b.find("bg_b2"), 5, "bg_none");
    LevelsLoader loader = Load(Doc(kGoodA, b));
    ASSERT_EQ(loader.Levels().size(), 2u);
    // Level "b" is now below the least number of characters and of backgrounds, yet it stays in
    // the list with what is left of it.
    EXPECT_EQ(loader.Levels()[1].characters, (std::vector<std::string>{"char04_player", "char42_player"}));
    EXPECT_EQ(loader.Levels()[1].backgrounds, (std::vector<std::string>{"bg_b1"}));
}

TEST_F(LevelsLoaderTest, UnreadableFilesAreReportedNotCrashedOn) {
    struct Case {
        std::string text;
        std::string warning;
    };
    // These texts break the outer shape that Doc() always gets right, so they are written out
    // whole. For the one that is cut off, only file and line are compared, which leaves the
    // wording of the parse error open.
    const Case cases[] = {
        {"{ \"levels\": [ { \"id\": \"a\" ", "levels.json:1:"},
        {"[1, 2]", "levels.json:1: expected an object with a list \"levels\""},
        {"{ \"levels\": [] }", "levels.json:1: the map has no level"},
        {"{ \"levels\": [ 7 ] }", "levels.json:1: expected an object"},
        {"{ \"levels\": [], \"a~b\": 1 }", "levels.json:1: unknown field \"a~b\""},
        {"{\n \"levels\": [ { \"id\": \"a\" }, { \"id\": \"a\" } ] }",
         "levels.json:2: level \"a\" is listed twice"},
    };
    for (const Case& c : cases) {
        LevelsLoader loader = Load(c.text);
        bool found = false;
        for (const std::string& w : loader.Warnings())
            found = found || w.rfind(c.warning, 0) == 0;
        EXPECT_TRUE(found) << c.text << "\n" << Joined(loader.Warnings());
    }
}

}  // namespace
}  // namespace dh
