/*
 * Checks how skill and character definitions are read from JSON text and how faults in them are
 * reported. Skills are loaded first, because characters refer to them by key; picture names are
 * checked last, against a library. Faults do not stop the loader: it leaves the bad entry out,
 * keeps its neighbours and adds a warning that starts with file and line. The texts here are
 * therefore laid out line by line, and moving a line break in one changes the numbers the tests
 * expect.
 */
#include "scenes/content/ContentLoader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Log.h"

namespace dh {
namespace {

const char* kSkills = R"({
  "skills": [
    { "key": "skill_one", "motion": "projectile", "waitToPlay": 0.1, "waitToHit": 0.5,
      "cameraShake": 0.2, "damage": [10, 14], "reload": 5, "manaPrice": 20 },
    { "key": "skill_two", "motion": "fall", "waitToPlay": 0.2, "waitToHit": 0.6, "particlesTime": 0.6,
      "cameraShake": 0.3, "damage": [12, 16], "reload": 6, "manaPrice": 25,
      "particles": [ { "sprite": "fx_spark", "count": 10, "startColor": "#ffd23f", "at": [3, 0] } ] },
    { "key": "skill_three", "motion": "burst", "waitToPlay": 0, "waitToHit": 0.4,
      "cameraShake": 0, "damage": [8, 8], "reload": 4, "manaPrice": 15 }
  ]
})";

// Builds a sound entry two lines long, the second starting at "heal". Extra fields go in after the
// skills list, so they need a leading comma and are reported on that second line.
std::string Character(const std::string& fields) {
    return R"({ "name": "char05", "health": 400, "mana": 90, "weaponDamage": [5, 8], "weaponAddMana": 5,
      "heal": [30, 40], "healManaPrice": 30, "skills": ["skill_one", "skill_two", "skill_three"])" +
           fields + " }";
}

// Changes the first match only. The searched text must be present: otherwise find gives npos and
// replace throws, so a mistyped pattern fails the test instead of silently testing an unchanged
// entry.
std::string Swapped(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// Loads a characters file whose first entry (on line 3) is `entry`, followed by a sound one.
void LoadWithSecond(ContentLoader& loader, const std::string& entry) {
    std::string text = "{\n  \"characters\": [\n    " + entry + ",\n    " +
                       std::string(R"({ "name": "char06", "health": 400, "mana": 90, "weaponDamage": [5, 8],
      "weaponAddMana": 5, "heal": [30, 40], "healManaPrice": 30,
      "skills": ["skill_one", "skill_two", "skill_three"] })") +
                       "\n  ]\n}\n";
    loader.LoadCharactersText(text, "characters.json");
}

struct ContentLoaderTest : ::testing::Test {
    ContentLoader loader;
    void SetUp() override { loader.LoadSkillsText(kSkills, "skills.json"); }
    // The member hides the free function of the same name, hence the dh:: here and wherever a test
    // of this fixture passes its own loader.
    void LoadWithSecond(const std::string& entry) { dh::LoadWithSecond(loader, entry); }
};

TEST_F(ContentLoaderTest, SoundEntriesLoadWithoutWarnings) {
    // The streamed front() is evaluated only when the check fails, which is when there is a
    // warning to show.
    ASSERT_TRUE(loader.Warnings().empty()) << loader.Warnings().front();
    ASSERT_EQ(loader.Skills().size(), 3u);
    const SkillDefinition& two = loader.Skills()[1];
    EXPECT_EQ(two.key, "skill_two");
    EXPECT_EQ(two.line, 5);
    EXPECT_EQ(two.motion, SkillDefinition::Motion::Fall);
    EXPECT_EQ(two.damageMin, 12);
    EXPECT_EQ(two.damageMax, 16);
    EXPECT_EQ(two.EffectPicture(), "fx_two");
    ASSERT_EQ(two.particles.size(), 1u);
    EXPECT_EQ(two.particles[0].count, 10);
    LoadWithSecond(Character(""));
    EXPECT_TRUE(loader.Warnings().empty());
    ASSERT_EQ(loader.Characters().size(), 2u);
    EXPECT_EQ(loader.Characters()[0].PlayerKeyCode(), "char05_player");
    EXPECT_EQ(loader.Characters()[1].line, 5);
}

TEST_F(ContentLoaderTest, BadCharacterEntriesNameFileAndLineAndAreLeftOut) {
    // The entry starts on line 3 and its skills are on line 4; a bad field is reported on its
    // own line, a missing one on the entry's.
    struct Case {
        std::string entry;
        int line;
        std::string fragment;
    } cases[] = {
        {Character(R"(, "speed": 3)"), 4, "unknown field \"speed\""},
        {Character(R"(, "secret": "yes")"), 4, "\"secret\" must be true or false"},
        {R"({ "name": "char05", "mana": 90, "weaponDamage": [5, 8], "weaponAddMana": 5, "heal": [30, 40],
      "healManaPrice": 30, "skills": ["skill_one", "skill_two", "skill_three"] })",
         3, "missing field \"health\""},
        {Swapped(Character(""), "[5, 8]", "[8, 5]"), 3, "\"weaponDamage\" must have"},
        {Swapped(Character(""), "\"health\": 400", "\"health\": 40.5"), 3,
         "\"health\" must be a whole number"},
        {Swapped(Character(""), "\"skill_three\"", "\"skill_nine\""), 4, "no skill \"skill_nine\""},
        {Swapped(Character(""), ", \"skill_three\"", ""), 4, "exactly three skills, it lists 2"},
        {Swapped(Character(""), "\"skill_three\"", "\"skill_one\""), 4, "\"skill_one\" is listed twice"},
        {Swapped(Character(""), "char05", "hero"), 3, "named \"charNN\""},
        {Swapped(Character(""), "char05", "char06"), 5, "\"char06\" is listed twice"},
    };
    for (const Case& c : cases) {
        // A loader per case keeps the first warning and the character count free of what earlier
        // cases left behind.
        ContentLoader fresh;
        fresh.LoadSkillsText(kSkills, "skills.json");
        dh::LoadWithSecond(fresh, c.entry);
        // Hides the fixture's loader, so the checks below read the one that took this case's
        // entry.
        ContentLoader& loader = fresh;
        ASSERT_FALSE(loader.Warnings().empty()) << c.fragment;
        const std::string& warning = loader.Warnings().front();
        const std::string where = "characters.json:" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: file and line must open the message.
        EXPECT_EQ(warning.rfind(where, 0), 0u) << warning;
        EXPECT_NE(warning.find(c.fragment), std::string::npos) << warning;
        // The sound entry beside it still loads; of two with one name the second is left out.
        EXPECT_EQ(loader.Characters().size(), 1u) << warning;
    }
}

// The battle has three buttons filled in the catalogue's order: a character lists exactly three
// skills and keeps them in that order, so every screen shows them as the buttons will.
TEST(ContentLoaderSkillsTest, ACharacterHasThreeSkillsInTheCataloguesOrder) {
    // The first line break followed by two spaces and a bracket is the end of the skills list, so
    // the new entry is appended as the fourth skill.
    const std::string catalogue = Swapped(kSkills, "\n  ]", R"(,
    { "key": "skill_four", "motion": "rise", "waitToPlay": 0, "waitToHit": 0.4,
      "cameraShake": 0, "damage": [8, 8], "reload": 4, "manaPrice": 15 }
  ])");
    ContentLoader loader;
    loader.LoadSkillsText(catalogue, "skills.json");
    ASSERT_EQ(loader.Skills().size(), 4u);
    LoadWithSecond(loader, Swapped(Character(""), R"("skill_one", "skill_two", "skill_three")",
                                   R"("skill_four", "skill_three", "skill_one")"));
    ASSERT_TRUE(loader.Warnings().empty()) << loader.Warnings().front();
    ASSERT_EQ(loader.Characters().size(), 2u);
    // Written as four, three, one. The expected order is the catalogue's; sorting by name would
    // have put skill_four first.
    EXPECT_EQ(loader.Characters()[0].skills,
              (std::vector<std::string>{"skill_one", "skill_three", "skill_four"}));

    ContentLoader four;
    four.LoadSkillsText(catalogue, "skills.json");
    LoadWithSecond(four, Swapped(Character(""), "\"skill_three\"", "\"skill_three\", \"skill_four\""));
    // One warning for one wrong list; the count of 4 shows the extra skill was seen and not just
    // cut off. Only char06 remains.
    ASSERT_EQ(four.Warnings().size(), 1u);
    EXPECT_NE(four.Warnings().front().find("characters.json:4: "), std::string::npos)
        << four.Warnings().front();
    EXPECT_NE(four.Warnings().front().find("exactly three skills, it lists 4"), std::string::npos);
    EXPECT_EQ(four.Characters().size(), 1u);
}

TEST_F(ContentLoaderTest, BadSkillsAreReportedOnTheirOwnLine) {
    ContentLoader bad;
    bad.LoadSkillsText(R"({
  "skills": [
    { "key": "skill_ok", "motion": "rise", "waitToPlay": 0, "waitToHit": 0.4, "cameraShake": 0,
      "damage": [8, 9], "reload": 4, "manaPrice": 15 },
    { "key": "skill_bad", "motion": "spiral", "waitToPlay": 0, "waitToHit": 0.4, "cameraShake": 0,
      "damage": [8, 9], "reload": 4.5, "manaPrice": 15 },
    { "key": "fireball", "motion": "rise", "waitToPlay": 0, "waitToHit": 0.4, "cameraShake": 0,
      "damage": [8, 9], "reload": 4, "manaPrice": 15,
      "particles": [ { "count": 0, "startColor": "red", "at": [1, 1] } ] }
  ]
})",
                       "skills.json");
    // Only skill_ok survives. The two bad entries hold five faults between them, and each must be
    // reported, so one fault may not end the reading of its entry.
    ASSERT_EQ(bad.Skills().size(), 1u);
    // The warnings are joined because the test asks for their presence and not for their order.
    std::string all;
    for (const std::string& w : bad.Warnings())
        all += w + "\n";
    EXPECT_NE(all.find("skills.json:5: unknown motion \"spiral\""), std::string::npos) << all;
    EXPECT_NE(all.find("skills.json:6: \"reload\" must be a whole number"), std::string::npos) << all;
    EXPECT_NE(all.find("skills.json:7: a skill key code starts with \"skill_\""), std::string::npos) << all;
    EXPECT_NE(all.find("skills.json:9: \"count\" is out of range"), std::string::npos) << all;
    EXPECT_NE(all.find("skills.json:9: \"startColor\" must be"), std::string::npos) << all;
}

TEST_F(ContentLoaderTest, AFieldMayTakeItsLeastValue) {
    // A count of 1 is accepted, next to the 0 refused as out of range in the test above. The
    // shared text gives no lifetime, so that field is optional and is added here at its lower
    // bound.
    ContentLoader least;
    least.LoadSkillsText(Swapped(kSkills, "\"count\": 10", "\"count\": 1, \"lifetime\": 0.05"),
                         "skills.json");
    EXPECT_TRUE(least.Warnings().empty()) << least.Warnings().front();
    ASSERT_EQ(least.Skills().size(), 3u);
    EXPECT_FLOAT_EQ(least.Skills()[1].particles[0].lifetime, 0.05f);
}

TEST_F(ContentLoaderTest, MalformedFilesAndMissingPicturesAreWarnings) {
    ContentLoader broken;
    broken.LoadSkillsText("{\n  \"skills\": [\n    { \"key\": \"skill_x\", }\n  ]\n}\n", "skills.json");
    ASSERT_EQ(broken.Warnings().size(), 1u);
    EXPECT_EQ(broken.Warnings()[0].rfind("skills.json:3:", 0), 0u) << broken.Warnings()[0];

    LoadWithSecond(Character(""));
    PictureLibrary pictures;
    // Everything the loaded content needs is defined except char06_icon, so exactly one warning
    // may follow, at the line where char06 starts.
    for (const char* name : {"skill_one", "skill_two", "skill_three", "fx_one", "fx_two", "fx_three",
                             "fx_spark", "char05_body", "char05_icon", "char06_body"}) {
        pictures.Define(name);
    }
    loader.CheckPictures(pictures);
    ASSERT_EQ(loader.Warnings().size(), 1u);
    EXPECT_EQ(loader.Warnings()[0], "characters.json:5: char06 icon: no picture \"char06_icon\"");
}

// A content file that cannot be read is a warning with its file and reason, never an abort.
TEST(ContentLoaderFilesTest, AFolderWhereAFileShouldBeIsAWarningWithItsReason) {
    // mkdtemp overwrites the six X characters in place, so the template must end with them and sit
    // in a writable buffer.
    std::string made = (std::filesystem::temp_directory_path() / "duelhall-content-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    std::filesystem::path dir = made;
    // Folders bearing the files' names: the paths exist, yet cannot be read as text.
    std::filesystem::create_directories(dir / "skills.json");
    std::filesystem::create_directories(dir / "characters.json");
    ContentLoader loader;
    loader.LoadFolder(dir);
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the folder behind. The path is used below only as text.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(loader.Warnings().size(), 2u);
    EXPECT_EQ(loader.Warnings()[0], "skills.json:0: cannot read " + (dir / "skills.json").string() +
                                        ": a folder where a file was expected");
    EXPECT_TRUE(loader.Characters().empty());
}

}  // namespace
}  // namespace dh
