#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/autoplay/BattlePilot.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/DataBox.h"
#include "game/common/SavedData.h"
#include "game/support/FlowTestWorld.h"
#include "platform/core/Object.h"
#include "platform/net/FakeHttpClient.h"
#include "platform/ui/Button.h"
#include "scenes/SceneList.h"

namespace dh {
namespace {

// The keys are spelled out here on purpose, not taken from the game's constants: they are what
// players' stores hold, and a renamed key must fail this test.
TEST(SavedDataTest, EveryKeyTheGameWritesOnAFreshInstallAndAfterABattle) {
    test::FlowTestWorld world;
    // A board that takes the battle: its answer adds the verified score.
    FakeHttpClient http;
    http.SetSuccess("https://board.test/inapp/progress.php", "accepted 1 9");
    world.rt.SetHttp(&http);
    world.rt.SetLeaderboardUrl("https://board.test");
    world.rt.SetSystemLanguage("English");
    RegisterGameScenes(world.rt.Scenes());
    world.Open("MainMenu");
    world.Advance(1.0);
    const std::vector<std::string> freshInstall = {"_allDataClearFlag",
                                                   "_currentCharAvatarNumber",
                                                   "_firstTimeLanguageDetecting",
                                                   "_firstTimeSetSettings",
                                                   "_id",
                                                   "_idSecret",
                                                   "_language",
                                                   "_lbScore",
                                                   "_musicIsOn",
                                                   "_myPlayer",
                                                   "_oldSaveChecked",
                                                   "_soundsIsOn",
                                                   "char42_player"};
    EXPECT_EQ(world.StoredKeys(), freshInstall);

    // As a player comes to a battle: the map's first level, its window's play button, the
    // pre-battle screen; then the game's pilot fights.
    world.Open("LevelMap");
    ASSERT_TRUE(world.Active().FindObject("Level1")->Get<Button>()->Press());
    ASSERT_TRUE(world.Active().FindObject("LevelWindowPlayButton")->Get<Button>()->Press());
    ASSERT_GE(world.RunUntil([&] { return world.ActiveName() == "GameScene"; }, 10), 0);
    Scene& battle = world.Active();
    const std::string enemy = battle.Find<DataBox>(true)->EnemyCharacterKeyCode;
    battle.NewObject("BattlePilot").Add<BattlePilot>();
    auto over = [&] {
        return battle.Find<PlayerController>()->PlayerHealth <= 0 ||
               battle.Find<EnemyController>()->PlayerHealth <= 0;
    };
    ASSERT_GE(world.RunUntil(over, 300), 0);
    const bool won = battle.Find<EnemyController>()->PlayerHealth <= 0;
    world.Advance(3.0);  // the outcome window and what it stores
    // A battle adds its counts, the fighter's experience and its progress event waiting to be
    // sent (and sent: the board's answer leaves its verified score); a win also the beaten one's
    // card. The pre-battle screen took the save's first progress number, and with it kept where
    // the save's progress stood.
    std::vector<std::string> afterBattle = freshInstall;
    // The first battle's guide was shown, once for good.
    afterBattle.insert(afterBattle.end(), {"_allBattlesCount", "char42_player_xp", "_battleGuideSeen",
                                           "_battleRecordFirst", "_battleRecordNext", "_battleRecord_0",
                                           "_progressNumber", "_progressStart", "_verifiedScore"});
    if (won)
        afterBattle.insert(afterBattle.end(), {"_winBattlesCount", saved::PlayerKeyOf(enemy)});
    // One win in five on average also brings a case; which one does is the battle's draw.
    const std::vector<std::string> stored = world.StoredKeys();
    const bool caseDropped = std::find(stored.begin(), stored.end(), "_caseCount") != stored.end();
    if (won && caseDropped)
        afterBattle.push_back("_caseCount");
    std::sort(afterBattle.begin(), afterBattle.end());
    EXPECT_EQ(stored, afterBattle) << (won ? "won" : "lost");
}

TEST(SavedDataTest, KeyCodesOfBothSidesOfACharacter) {
    struct Case {
        const char* from;
        const char* player;  // PlayerKeyOf(from)
        const char* enemy;   // EnemyKeyOf(from)
    };
    // Each helper converts one way and gives an empty string for a code that already belongs to
    // its own side. Some text must come before the ending, so "x_enemy" works and "_enemy" does
    // not.
    const Case cases[] = {
        {"char03_enemy", "char03_player", ""},
        {"char03_player", "", "char03_enemy"},
        {"x_enemy", "x_player", ""},
        // Too short or without the ending: no key at all, never a stray "player" key.
        {"_enemy", "", ""},
        {"_player", "", ""},
        {"enemy", "", ""},
        {"", "", ""},
        {"char03enemy", "", ""},
        {"char03_boss", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saved::PlayerKeyOf(c.from), c.player) << c.from;
        EXPECT_EQ(saved::EnemyKeyOf(c.from), c.enemy) << c.from;
    }
    EXPECT_EQ(saved::XpKey("char03_player"), "char03_player_xp");
    EXPECT_EQ(saved::LevelKey("char03_player"), "char03_player_lvl");
    // The card count uses the key code with no suffix, so a stored key such as char42_player is a
    // card count.
    EXPECT_EQ(saved::CardCountKey("char03_player"), "char03_player");
}

}  // namespace
}  // namespace dh
