// The leaderboard score: every character's earned experience plus the bonus of opened secret
// characters, stored at each start and sent from the main menu only.
#include <gtest/gtest.h>

#include <limits>

#include "game/leaderboard/LBScoreSystem.h"
#include "game/support/LeaderboardTestWorld.h"

namespace dh {
namespace {

using test::LeaderboardCharacter;
using test::LeaderboardTestWorld;

// Opening a scene starts the score component, which stores its result under "_lbScore".
// Preferences that should count must therefore be written before this call. The default scene is
// one that sends nothing.
int ScoreOf(LeaderboardTestWorld& world, const std::string& scene = "Elsewhere") {
    world.Open(scene);
    return world.prefs.ReadInt("_lbScore");
}

TEST(LBScoreSystemTest, ExperienceLevelsAndOpenedSecretsAddUp) {
    // The flag marks b_player as a secret character. The sum is 30 experience, plus 150 for level
    // index 2 (50 × (4 − 1)), plus 200 for the opened secret: 380.
    LeaderboardTestWorld world({{"a_player"}, {"b_player", true}});
    world.prefs.WriteInt("a_player_xp", 30);
    world.prefs.WriteInt("a_player_lvl", 2);
    world.prefs.WriteInt("b_player", 4);
    EXPECT_EQ(ScoreOf(world), 380);
    EXPECT_EQ(world.Active().Find<LBScoreSystem>()->LBScore, 380);
    EXPECT_TRUE(world.Logged("<color=#4073ff>TOTAL LBScore : 380</color>"));
}

TEST(LBScoreSystemTest, TheScoreKeepsCountingTheExperiencePastLevelSeven) {
    struct Case {
        int levelIndex;
        int xp;
        int score;
    };
    // Level L (index L - 1) has cost 50 × (2^(L - 1) − 1) experience on the way.
    const Case cases[] = {{0, 0, 0},      {0, 40, 40},    {1, 0, 50},    {2, 30, 180}, {6, 0, 3150},
                          {6, 100, 3250}, {7, 100, 6450}, {8, 0, 12750}, {-3, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.levelIndex));
        LeaderboardTestWorld world({{"a_player"}});
        world.prefs.WriteInt("a_player_lvl", c.levelIndex);
        world.prefs.WriteInt("a_player_xp", c.xp);
        EXPECT_EQ(ScoreOf(world), c.score);
    }
    EXPECT_GT(LBScoreSystem::LevelScore(8), LBScoreSystem::LevelScore(7));
}

// The number of cards is stored under the character's own id. A secret character opens at 4 cards
// and then earns a flat 200, so 9 cards bring no more than 4.
TEST(LBScoreSystemTest, OnlyOpenedSecretCharactersEarnTheBonus) {
    struct Case {
        bool secret;
        int cards;
        int score;
    };
    for (const Case& c : {Case{true, 3, 0}, Case{true, 4, 200}, Case{true, 9, 200}, Case{false, 9, 0}}) {
        SCOPED_TRACE(std::string(c.secret ? "secret" : "ordinary") + " with " + std::to_string(c.cards) +
                     " cards");
        LeaderboardTestWorld world({{"s_player", c.secret}});
        world.prefs.WriteInt("s_player", c.cards);
        EXPECT_EQ(ScoreOf(world), c.score);
    }
}

TEST(LBScoreSystemTest, ADamagedStoreCannotTurnTheScoreNegativeOrWrapIt) {
    // One character already holds the largest int, and level index 60 alone is worth about 50 ×
    // 2^60. The sum must stop at the int's maximum instead of wrapping.
    LeaderboardTestWorld huge({{"a_player"}, {"b_player"}});
    huge.prefs.WriteInt("a_player_xp", std::numeric_limits<int>::max());
    huge.prefs.WriteInt("b_player_lvl", 60);
    EXPECT_EQ(ScoreOf(huge), std::numeric_limits<int>::max());

    LeaderboardTestWorld negative({{"a_player"}});
    negative.prefs.WriteInt("a_player_xp", -500);
    // A total below zero is raised to 0 before it is stored.
    EXPECT_EQ(ScoreOf(negative), 0);
}

TEST(LBScoreSystemTest, TheScoreIsRecomputedAtEveryStartAndSentOnlyFromTheMainMenu) {
    LeaderboardTestWorld world({{"a_player"}});
    world.shownCharacter = 0;
    // A stale score that must be replaced, not added to: the result is 12, not 1011.
    world.prefs.WriteInt("_lbScore", 999);
    world.prefs.WriteInt("a_player_xp", 12);
    EXPECT_EQ(ScoreOf(world, "Elsewhere"), 12);
    EXPECT_TRUE(world.http.Sent().empty());
    EXPECT_EQ(ScoreOf(world, "LeaderboardScene"), 12);
    for (const auto& sent : world.http.Sent())
        EXPECT_EQ(sent.method, "GET") << "the board only reads";

    // Forgets the board's reads, so the count below covers the main menu alone.
    world.http.ClearSent();
    world.prefs.WriteInt("a_player_xp", 20);
    EXPECT_EQ(ScoreOf(world, "MainMenu"), 20);
    ASSERT_EQ(world.http.Sent().size(), 1u);
    // The score is the third form field, after the id and the name. It must be the 20 just
    // computed, not the 12 stored earlier.
    EXPECT_EQ(test::LeaderboardRankFields(world.http.Sent()[0].body).at(2).second, "20");
}

TEST(LBScoreSystemTest, TheMainMenuAsTheSceneLoaderNamesItSends) {
    LeaderboardTestWorld world({{"a_player"}});
    world.shownCharacter = 0;
    world.loaderTime = 0.5f;
    world.Open("MainMenu");
    // The same single request as without a loader time, so the menu has to be recognised on this
    // path too.
    EXPECT_EQ(world.http.Sent().size(), 1u);
}

}  // namespace
}  // namespace dh
