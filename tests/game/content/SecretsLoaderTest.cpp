/*
 * Feeds small JSON texts to SecretsLoader and checks what it keeps and what it complains about.
 * The fixture supplies the characters and the one picture that the entries refer to, Entry and Doc
 * build the text, and Load runs a new loader over it. Tests then read Secrets() for the accepted
 * entries and Warnings() for the refusals. The text must keep its line layout, because warnings
 * and entries are checked by line number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "scenes/content/SecretsLoader.h"

namespace dh {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// One ordinary character and two secret ones; a badge picture.
struct SecretsLoaderTest : ::testing::Test {
    std::vector<CharacterDefinition> characters;
    PictureLibrary pictures;

    void SetUp() override {
        for (const char* name : {"char01", "char31", "char32"}) {
            characters.emplace_back();
            characters.back().name = name;
            // Comparing with a std::string compares the characters; two bare char pointers would
            // compare addresses.
            characters.back().secret = name != std::string("char01");
        }
        // Entry names this picture in its "badge" field, so an entry is not faulted for its
        // picture while another field is under test.
        pictures.Define("badge");
    }
    // Secret "char31" on line 3, "char32" on line 5; `a` and `b` are their fields.
    static std::string Doc(const std::string& a, const std::string& b) {
        return "{\n  \"secrets\": [\n    { " + a + " },\n\n    { " + b + " }\n  ]\n}\n";
    }
    // Gives the fields without their braces, so a caller can append one more, as the unknown
    // "colour" case does; Doc adds the braces.
    static std::string Entry(const std::string& character, const std::string& feat, int needed) {
        return "\"character\": \"" + character + "\", \"feat\": \"" + feat +
               "\", \"needed\": " + std::to_string(needed) +
               ", \"badge\": \"badge\", \"text\": \"t\", \"progress\": \"p\", \"accent\": \"#e8443a\"";
    }
    SecretsLoader Load(const std::string& text) {
        SecretsLoader loader(characters, &pictures);
        loader.LoadText(text, "secrets.json");
        return loader;
    }
};

TEST_F(SecretsLoaderTest, SoundSecretsLoadInTheirOrder) {
    // The document lists char32 before char31, the reverse of the fixture's characters, so the
    // checks below tell document order from character order.
    SecretsLoader loader =
        Load(Doc(Entry("char32_player", "battles", 150), Entry("char31_player", "level", 5)));
    EXPECT_TRUE(loader.Warnings().empty()) << Joined(loader.Warnings());
    ASSERT_EQ(loader.Secrets().size(), 2u);
    EXPECT_EQ(loader.Secrets()[0].character, "char32_player");
    EXPECT_EQ(loader.Secrets()[0].feat, SecretDefinition::Feat::Battles);
    EXPECT_EQ(loader.Secrets()[0].needed, 150);
    EXPECT_EQ(loader.Secrets()[1].feat, SecretDefinition::Feat::Level);
    EXPECT_EQ(loader.Secrets()[1].line, 5);
}

TEST_F(SecretsLoaderTest, BadEntriesAreReportedWithFileAndLine) {
    const std::string good = Entry("char32_player", "wins", 30);
    struct Case {
        std::string a;
        std::string warning;  // the start of a warning that must be there
    } cases[] = {
        {Entry("char01_player", "wins", 30), "secrets.json:3: \"char01_player\" is no secret character"},
        {Entry("char99_player", "wins", 30), "secrets.json:3: \"char99_player\" is no player key code"},
        {Entry("char32_player", "wins", 30), "secrets.json:3: \"char32_player\" is listed twice"},
        {Entry("char31_player", "cards", 30), "secrets.json:3: a feat is \"wins\", \"level\" or \"battles\""},
        {Entry("char31_player", "wins", 0), "secrets.json:3: \"needed\" must be"},
        {Entry("char31_player", "wins", 30) + ", \"colour\": 1", "secrets.json:3: unknown field \"colour\""},
    };
    for (const Case& c : cases) {
        // The entry with the mistake comes second here, so "listed twice" has its first.
        SecretsLoader loader = Load(Doc(good, c.a));
        bool found = false;
        // Taken by value because the line number is rewritten before comparing: "secrets.json:5:
        // unknown field" becomes "secrets.json:3: unknown field", the form the table uses.
        for (std::string w : loader.Warnings()) {
            // The second entry stands on line 5.
            if (std::size_t at = w.find(":5:"); at != std::string::npos)
                w.replace(at, 3, ":3:");
            // rfind with position 0 matches only at the start of the warning. One match is enough,
            // since an entry that is refused can bring further warnings, such as one for a secret
            // character left without a feat.
            found = found || w.rfind(c.warning, 0) == 0;
        }
        EXPECT_TRUE(found) << c.a << ": expected \"" << c.warning << "\" among\n"
                           << Joined(loader.Warnings());
    }
}

TEST_F(SecretsLoaderTest, ASecretCharacterWithoutAFeatAndMoreThanTheScreenHoldsAreRefused) {
    // Both entries name char31, so char32 is the secret character that nothing opens.
    SecretsLoader loader = Load(Doc(Entry("char31_player", "wins", 30), Entry("char31_player", "level", 5)));
    bool unopenable = false;
    for (const std::string& w : loader.Warnings())
        unopenable =
            unopenable || w.find("secret character \"char32_player\" has no feat to open it") != w.npos;
    EXPECT_TRUE(unopenable) << Joined(loader.Warnings());

    // As many secret characters as the screen has columns, and one more.
    characters.clear();
    std::string entries;
    // The bound is inclusive, which makes MostSecrets + 1 entries, one too many. Names run from
    // "char50" upwards and "needed" from 1, so no entry is a duplicate or has a zero count.
    for (int i = 0; i <= SecretsLoader::MostSecrets; ++i) {
        characters.emplace_back();
        characters.back().name = "char" + std::to_string(50 + i);
        characters.back().secret = true;
        entries += (i ? ", { " : "{ ") + Entry(characters.back().PlayerKeyCode(), "wins", 1 + i) + " }";
    }
    SecretsLoader full = Load("{ \"secrets\": [ " + entries + " ] }");
    // The surplus entry costs only itself: the list is filled to its limit and the refusal is
    // reported as a warning.
    EXPECT_EQ(int(full.Secrets().size()), SecretsLoader::MostSecrets);
    bool refused = false;
    for (const std::string& w : full.Warnings())
        refused = refused || w.find("the secrets screen has room for") != w.npos;
    EXPECT_TRUE(refused) << Joined(full.Warnings());
}

}  // namespace
}  // namespace dh
