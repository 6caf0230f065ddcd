/*
 * Checks the game's real content rather than made-up texts: that it loads cleanly and that its
 * separate lists agree. Each test creates a Runtime before asking for the shared GameContent, then
 * compares the fighter templates with the character definitions, the secret feats or the enemy
 * templates. Minimum sizes are used where content may grow, exact matches where two lists must
 * stay in step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/CharacterAvatarFiller.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Runtime.h"
#include "scenes/common/SecretFeats.h"
#include "scenes/content/ContentLoader.h"
#include "scenes/content/GameContent.h"

namespace dh {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

TEST(GameContentTest, AllContentLoadsWithoutAWarning) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    EXPECT_TRUE(content.Warnings().empty()) << Joined(content.Warnings());
    EXPECT_GE(content.Definitions().Skills().size(), 9u);
    EXPECT_GE(content.RankBadges().size(), 10u);
}

// The player list's order is saved data (avatar numbers) and leaderboard data: what is there
// keeps its place, and new characters come after it.
TEST(GameContentTest, PlayerTemplatesKeepTheirAvatarOrder) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    // The list index is the avatar number: char42 is 0, char01 to char20 are 1 to 20, and the
    // three secret characters are 21 to 23. Inserting a character among them would shift the
    // numbers after it.
    std::vector<std::string> saved = {"char42_player"};
    for (int n = 1; n <= 20; ++n)
        saved.push_back((n < 10 ? "char0" : "char") + std::to_string(n) + "_player");
    for (const char* secret : {"char31_player", "char32_player", "char33_player"})
        saved.push_back(secret);
    const std::vector<CharacterDefinition>& definitions = content.Definitions().Characters();
    ASSERT_GE(content.PlayerTemplates().size(), saved.size());
    // Templates and definitions run in parallel, one template per definition, which lets the loop
    // compare them by index.
    ASSERT_EQ(content.PlayerTemplates().size(), definitions.size());
    for (std::size_t i = 0; i < content.PlayerTemplates().size(); ++i) {
        const PlayerController* fighter = content.PlayerTemplates()[i]->Get<PlayerController>();
        if (i < saved.size())
            EXPECT_EQ(fighter->CharacterKeyCode, saved[i]) << "avatar number " << i;
        EXPECT_EQ(fighter->CharacterKeyCode, definitions[i].PlayerKeyCode());
        EXPECT_EQ(fighter->IsSecretChar, definitions[i].secret) << fighter->CharacterKeyCode;
        EXPECT_GE(fighter->CharacterSkills.size(), 3u);
    }
}

// The screens learn which characters are secret from secrets.json; characters.json must agree.
TEST(GameContentTest, TheSecretFeatsOpenExactlyTheContentsSecretCharacters) {
    Runtime rt;
    std::vector<std::string> secret, opened;
    for (const Object* player : GameContent::Get().PlayerTemplates()) {
        const PlayerController* fighter = player->Get<PlayerController>();
        if (fighter->IsSecretChar)
            secret.push_back(fighter->CharacterKeyCode);
    }
    // Without this, two empty lists would compare equal and the test would prove nothing.
    ASSERT_FALSE(secret.empty());
    for (const SecretDefinition& feat : SecretFeats::All()) {
        opened.push_back(feat.character);
        // Compares addresses, so the lookup must return the very element of the list and not an
        // equal copy.
        EXPECT_EQ(SecretFeats::Of(feat.character), &feat);
    }
    // The two sources may order the characters differently. Sorted lists still keep duplicates, so
    // a character opened by two feats would fail the comparison.
    std::sort(secret.begin(), secret.end());
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, secret);
    EXPECT_EQ(SecretFeats::Of("char42_player"), nullptr);
}

TEST(GameContentTest, OpponentsAreTheOrdinaryCharactersSharingTheirIcon) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    std::size_t ordinary = 0;
    for (const CharacterDefinition& character : content.Definitions().Characters())
        ordinary += character.secret ? 0 : 1;
    ASSERT_EQ(content.EnemyTemplates().size(), ordinary);
    ASSERT_GT(ordinary, 0u);
    // In the order of the ordinary characters, wherever secret ones stand between them.
    std::size_t next = 0;
    for (const Object* player : content.PlayerTemplates()) {
        const PlayerController* fighter = player->Get<PlayerController>();
        if (fighter->IsSecretChar)
            continue;
        // Stops the test before an index past the end of the enemy list is read.
        ASSERT_LT(next, content.EnemyTemplates().size());
        const Object* enemy = content.EnemyTemplates()[next++];
        std::string stem = fighter->CharacterKeyCode;
        // Cuts the six letters of "player" and keeps the underscore: "char01_player" becomes
        // "char01_", then "char01_enemy".
        stem.resize(stem.size() - 6);
        EXPECT_EQ(enemy->Get<EnemyController>()->CharacterKeyCode, stem + "enemy");
        EXPECT_EQ(enemy->Get<CharacterAvatarFiller>()->CharacterIconSprite,
                  player->Get<CharacterAvatarFiller>()->CharacterIconSprite);
    }
}

}  // namespace
}  // namespace dh
