/*
 * Checks the level list from LevelsContent::Get() against the character definitions, the pictures
 * and the translation files. Every test builds its own Runtime before it reads any content, and
 * only reads it. Most checks loop over the levels and print the id or name at fault, so one run
 * shows each entry that breaks a rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/common/Languages.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Runtime.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"

namespace dh {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

TEST(LevelsContentTest, TheMapsLevelsLoadWithoutAWarning) {
    Runtime rt;
    const LevelsContent& levels = LevelsContent::Get();
    EXPECT_TRUE(levels.Warnings().empty()) << Joined(levels.Warnings());
    // A lower bound, so levels can be added without touching this test.
    EXPECT_GE(levels.Levels().size(), 7u);
}

TEST(LevelsContentTest, EveryOrdinaryCharacterStandsOnExactlyOneLevelTheScreensCanShow) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    // Multisets keep repeats, so the comparison at the end fails on a character listed twice as
    // well as on a missing or a secret one.
    std::multiset<std::string> onLevels;
    for (const LevelDefinition& level : LevelsContent::Get().Levels()) {
        EXPECT_GE(int(level.characters.size()), LevelsLoader::LeastCharacters) << level.id;
        EXPECT_LE(int(level.characters.size()), LevelsLoader::MostCharacters) << level.id;
        onLevels.insert(level.characters.begin(), level.characters.end());
    }
    std::multiset<std::string> ordinary;
    for (const CharacterDefinition& character : content.Definitions().Characters()) {
        if (!character.secret)
            ordinary.insert(character.PlayerKeyCode());
    }
    // Two empty multisets would be equal too, so the match below means something only with this
    // check.
    EXPECT_FALSE(ordinary.empty());
    EXPECT_EQ(onLevels, ordinary);
}

TEST(LevelsContentTest, TheMapOpensLevelByLevelAndGrowsStronger) {
    Runtime rt;
    const std::vector<LevelDefinition>& levels = LevelsContent::Get().Levels();
    ASSERT_FALSE(levels.empty());
    EXPECT_TRUE(levels.front().isDefault);
    // The starting character opens nothing: the fresh map shows only the first level open.
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        // The last level is not looked at, since no level follows it that the character could
        // open.
        const std::vector<std::string>& chars = levels[i].characters;
        EXPECT_EQ(std::count(chars.begin(), chars.end(), "char42_player"), 0) << levels[i].id;
    }
    for (std::size_t i = 1; i < levels.size(); ++i) {
        EXPECT_FALSE(levels[i].isDefault) << levels[i].id;
        // Exactly one previous level, the one just before it in the list, so the list order is
        // also the order of opening. Equal strengths fail as well as falling ones.
        EXPECT_EQ(levels[i].previous, std::vector<std::string>{levels[i - 1].id}) << levels[i].id;
        EXPECT_GT(levels[i].strength, levels[i - 1].strength) << levels[i].id;
    }
    EXPECT_EQ(levels.front().strength, 0);
}

TEST(LevelsContentTest, EachLevelHasItsOwnPictureAndBackgrounds) {
    Runtime rt;
    const LevelsContent& content = LevelsContent::Get();
    // Shared by pictures and backgrounds, so a background that is another level's picture also
    // counts as used twice.
    std::set<std::string> seen;
    for (const LevelDefinition& level : content.Levels()) {
        EXPECT_NE(content.PictureOf(level.picture), nullptr) << level.id;
        EXPECT_TRUE(seen.insert(level.picture).second) << level.picture;
        EXPECT_EQ(content.Backgrounds(level).size(), level.backgrounds.size()) << level.id;
        for (const std::string& background : level.backgrounds)
            EXPECT_TRUE(seen.insert(background).second) << background << " is shared";
    }
    EXPECT_NE(content.PictureOf("map_world"), nullptr);
}

TEST(LevelsContentTest, EveryLevelNameIsTranslatedInEveryLanguage) {
    Runtime rt;
    ASSERT_FALSE(Languages::Codes(rt.Texts()).empty());
    for (const std::string& code : Languages::Codes(rt.Texts())) {
        const std::string file = Languages::kFilePrefix + code;
        std::optional<std::string> text = rt.Texts().Read(file);
        // Ends the test here, because `text` is dereferenced below.
        ASSERT_TRUE(text) << file;
        // The line break after the key keeps a longer key with the same start from matching:
        // "key_1" is not found in "key_10".
        for (const LevelDefinition& level : LevelsContent::Get().Levels())
            EXPECT_NE(text->find(level.nameKey + "\n"), std::string::npos) << level.nameKey << " in " << file;
    }
}

}  // namespace
}  // namespace dh
