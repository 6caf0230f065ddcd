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

// The player list's order is saved data (avatar numbers) and leaderboard data: it only grows.
TEST(GameContentTest, PlayerTemplatesKeepTheirAvatarOrder) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    std::vector<std::string> expected = {"char42_player"};
    for (int n = 1; n <= 20; ++n)
        expected.push_back((n < 10 ? "char0" : "char") + std::to_string(n) + "_player");
    for (const char* secret : {"char31_player", "char32_player", "char33_player"})
        expected.push_back(secret);
    ASSERT_EQ(content.PlayerTemplates().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PlayerController* fighter = content.PlayerTemplates()[i]->Get<PlayerController>();
        EXPECT_EQ(fighter->CharacterKeyCode, expected[i]) << "avatar number " << i;
        EXPECT_EQ(fighter->IsSecretChar, i >= 21) << expected[i];
        EXPECT_GE(fighter->CharacterSkills.size(), 3u);
    }
}

// The screens learn which characters are secret from the feats' list; the content must agree.
TEST(GameContentTest, TheSecretFeatsOpenExactlyTheContentsSecretCharacters) {
    Runtime rt;
    std::vector<std::string> secret, opened;
    for (const Object* player : GameContent::Get().PlayerTemplates()) {
        const PlayerController* fighter = player->Get<PlayerController>();
        if (fighter->IsSecretChar)
            secret.push_back(fighter->CharacterKeyCode);
    }
    for (const SecretFeat& feat : SecretFeat::All()) {
        opened.push_back(feat.PlayerKeyCode());
        EXPECT_EQ(SecretFeat::Of(feat.PlayerKeyCode()), &feat);
    }
    std::sort(secret.begin(), secret.end());
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, secret);
    EXPECT_EQ(SecretFeat::Of("char01_player"), nullptr);
}

TEST(GameContentTest, OpponentsAreTheOrdinaryCharactersSharingTheirIcon) {
    Runtime rt;
    const GameContent& content = GameContent::Get();
    ASSERT_EQ(content.EnemyTemplates().size(), 21u);
    for (std::size_t i = 0; i < content.EnemyTemplates().size(); ++i) {
        const Object* enemy = content.EnemyTemplates()[i];
        const Object* player = content.PlayerTemplates()[i];
        std::string stem = player->Get<PlayerController>()->CharacterKeyCode;
        stem.resize(stem.size() - 6);
        EXPECT_EQ(enemy->Get<EnemyController>()->CharacterKeyCode, stem + "enemy");
        EXPECT_EQ(enemy->Get<CharacterAvatarFiller>()->CharacterIconSprite,
                  player->Get<CharacterAvatarFiller>()->CharacterIconSprite);
    }
}

}  // namespace
}  // namespace dh
