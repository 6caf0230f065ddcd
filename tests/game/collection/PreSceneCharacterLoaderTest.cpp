/*
 * Tests the screen that draws an opponent before a battle. The level's key codes come in through
 * LevelToPreSceneDataBox and are turned into opponent templates; one is drawn, preferring
 * characters not yet opened, and both fighters' key codes go out through DataBox. The draw is
 * finished when the scene has opened, while sounds and the change to "GameScene" follow on a
 * timeline. Tests therefore set preferences, level and seed before opening, and advance the world
 * only to check what comes later.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/collection/PreSceneBGs.h"
#include "game/collection/PreSceneCharacterLoader.h"
#include "game/common/DataBox.h"
#include "game/common/LevelLoader.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/support/RoadTestWorld.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace dh {
namespace {

// The pre-battle screen as the game authors it, over the test roster: the selected character
// is char42 (opened), the level is given by the test, the loader's transition takes 0.5 s.
struct PreSceneTest : ::testing::Test {
    test::RoadTestWorld world;
    // Given as player key codes; the loader looks up the matching opponent templates, so
    // "char01_player" leads to "char01_enemy".
    std::vector<std::string> level = {"char01_player", "char02_player", "char03_player"};
    // Like level, read each time the scene is authored, so it takes effect at the next opening.
    int stripIcons = 5;
    static constexpr float kTransition = 0.5f;

    void SetUp() override {
        world.prefs.WriteString("_myPlayer", "char42_player");
        world.SetCards("char42", 4);
        world.prefs.WriteInt("_soundsIsOn", 1);
        world.Register("PreGameScene", [this](Scene& s) { Author(s); });
        // Empty targets: the tests only need to see which scene the screen moves on to.
        world.Register("GameScene", [](Scene&) {});
        world.Register("LevelMap", [](Scene&) {});
    }

    void Author(Scene& scene) {
        world.AddCatalogue(scene);
        world.AddSounds(scene);
        scene.NewObject("LevelLoader").Add<LevelLoader>(nullptr, kTransition);
        scene.NewObject("DataBox").Add<DataBox>();
        LevelToPreSceneDataBox& box = scene.NewObject("LevelToPreSceneDataBox").Add<LevelToPreSceneDataBox>();
        box.EnemyCharacterKeyCode = level;
        box.BGSprites = {world.Art("bg_a")};

        Object& screen = scene.NewObject("Screen");
        PreSceneCharacterLoader& loader = screen.Add<PreSceneCharacterLoader>();
        loader.MainPlayerIcon = &screen.AddChild("MainPlayerIcon").Add<Image>();
        loader.EnemyAllIconParent = &screen.AddChild("EnemyAllIconParent");
        for (int i = 0; i < stripIcons; ++i)
            loader.EnemyAllIconParent->AddChild("Icon" + std::to_string(i)).Add<Image>();
    }

    PreSceneCharacterLoader& Loader() const { return *world.Active().Find<PreSceneCharacterLoader>(); }
    DataBox& Box() const { return *world.Active().Find<DataBox>(true); }
    const Picture* Strip(int i) const { return Loader().EnemyAllIconParent->Child(i)->Get<Image>()->sprite; }
    // Opens the screen with a given seed and answers the opponent handed over.
    std::string Draw(unsigned seed) {
        // Has to come before the opening, as the opponent and the strip icons are drawn while the
        // scene opens.
        world.rt.Rng().Seed(seed);
        world.Open("PreGameScene");
        return Box().EnemyCharacterKeyCode;
    }
};

TEST_F(PreSceneTest, BuildsTheLevelsOpponentListInOrderAndLogsIt) {
    world.Open("PreGameScene");
    const std::vector<Object*>& list = Loader().AllEnemyCharactersPrefabs;
    ASSERT_EQ(list.size(), 3u);
    // The roster starts with char42 at index 0, so char01 to char03 are templates 1 to 3.
    EXPECT_EQ(list[0], world.enemyTemplates[1]);
    EXPECT_EQ(list[2], world.enemyTemplates[3]);
    EXPECT_EQ(world.LogCount("char01_enemy"), 1);
    EXPECT_EQ(world.LogCount("char03_enemy"), 1);
}

TEST_F(PreSceneTest, ShowsThePlayerAndHandsBothKeyCodesOver) {
    world.Open("PreGameScene");
    EXPECT_EQ(Loader().MainPlayerObject, world.playerTemplates[0]);
    EXPECT_EQ(Loader().MainPlayerIcon->sprite, world.IconOf("char42"));
    EXPECT_EQ(Box().PlayerCharacterKeyCode, "char42_player");
    ASSERT_NE(Loader().MainEnemyObject, nullptr);
    // The first six letters of a key code such as "char01_enemy" are the stem the icons are filed
    // under.
    EXPECT_EQ(Strip(0), world.IconOf(Box().EnemyCharacterKeyCode.substr(0, 6)));
}

TEST_F(PreSceneTest, TheOnlyUnopenedCharacterIsAlwaysTheOpponentAndFillsTheWholeStrip) {
    // With char01 and char03 opened, by 4 and by 9 cards, char02 is the only candidate left. The
    // strip draws from the same candidates, so every icon has to be char02 whatever the seed.
    world.SetCards("char01", 4);
    world.SetCards("char03", 9);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        EXPECT_EQ(Draw(seed), "char02_enemy") << seed;
        for (int i = 0; i < stripIcons; ++i)
            EXPECT_EQ(Strip(i), world.IconOf("char02")) << seed << " icon " << i;
    }
}

TEST_F(PreSceneTest, SeveralUnopenedCharactersNeverGiveAnOpenedOne) {
    level = {"char01_player", "char02_player", "char03_player", "char04_player"};
    world.SetCards("char02", 4);
    world.SetCards("char04", 3);  // three cards: not opened yet
    std::map<std::string, int> seen;
    // char01, char03 and char04 remain as candidates; sixty seeds make it very unlikely that one
    // of them fails to turn up.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::string opponent = Draw(seed);
        ++seen[opponent];
        // Strip icons are drawn from the candidates too, with replacement.
        for (int i = 0; i < stripIcons; ++i)
            EXPECT_NE(Strip(i), world.IconOf("char02")) << seed;
        EXPECT_EQ(Strip(0), world.IconOf(opponent.substr(0, 6)));
    }
    EXPECT_EQ(seen.count("char02_enemy"), 0u);
    EXPECT_EQ(seen.size(), 3u) << "each of the three unopened characters comes up";
}

TEST_F(PreSceneTest, AllOpenedGivesAnyOfThemButNeverThePlayersOwn) {
    // char42 was opened in SetUp and the other two are opened here, so no unopened candidate is
    // left and the draw falls back to the whole list. The player's own character is in that list
    // and has to be left out.
    level = {"char01_player", "char42_player", "char03_player"};
    world.SetCards("char01", 4);
    world.SetCards("char03", 5);
    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::string opponent = Draw(seed);
        seen.insert(opponent);
        EXPECT_EQ(Strip(0), world.IconOf(opponent.substr(0, 6)));
        EXPECT_EQ(Box().PlayerCharacterKeyCode, "char42_player");
    }
    EXPECT_EQ(seen, (std::set<std::string>{"char01_enemy", "char03_enemy"}));
}

TEST_F(PreSceneTest, StripIconsAreDrawnWithReplacementAndChildZeroEndsOnTheChoice) {
    level = {"char01_player", "char02_player"};
    std::set<const Picture*> shown;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::string opponent = Draw(seed);
        EXPECT_EQ(Strip(0), world.IconOf(opponent.substr(0, 6)));
        for (int i = 0; i < stripIcons; ++i) {
            EXPECT_TRUE(Strip(i) == world.IconOf("char01") || Strip(i) == world.IconOf("char02"));
            // Collected over ten openings of five icons each, so that both characters should
            // appear even though a single strip may repeat one of them.
            shown.insert(Strip(i));
        }
    }
    EXPECT_EQ(shown.size(), 2u);
}

// The fallback draw would repeat for ever when the level has no one but the player's own
// character; the screen takes another character of the game instead.
TEST_F(PreSceneTest, LevelOfOnlyThePlayersOwnCharacterDrawsAnotherCharacterOfTheGame) {
    level = {"char42_player"};
    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::string opponent = Draw(seed);
        EXPECT_NE(opponent, "char42_enemy");
        EXPECT_FALSE(opponent.empty());
        seen.insert(opponent);
    }
    EXPECT_GE(seen.size(), 3u);
    EXPECT_GE(world.LogCount("PreSceneCharacterLoader: the level holds no opponent but the player's own "
                             "character; drawing from every character"),
              30);
    // The hand-over starts at 4.1 s and the transition takes 0.5 s, so 4.7 s is just past the
    // change of scene. A substitute opponent must not stall the timeline.
    world.Advance(4.1 + kTransition + 0.1);
    EXPECT_EQ(world.ActiveName(), "GameScene");
}

TEST_F(PreSceneTest, EmptyLevelAlsoDrawsFromTheWholeGame) {
    level = {};
    std::string opponent = Draw(3);
    // An empty list ends in the same wider draw as a list holding only the player, and the
    // player's own character stays excluded there too.
    EXPECT_NE(opponent, "char42_enemy");
    EXPECT_FALSE(opponent.empty());
}

TEST(PreSceneLoneCharacterTest, GameOfOnlyThePlayersCharacterGoesBackToTheMap) {
    // A roster of one leaves even the wider draw without an opponent, which PreSceneTest's roster
    // cannot show.
    test::RoadTestWorld world({{"char42"}});
    world.prefs.WriteString("_myPlayer", "char42_player");
    world.SetCards("char42", 4);
    world.Register("PreGameScene", [&](Scene& scene) {
        world.AddCatalogue(scene);
        scene.NewObject("LevelLoader").Add<LevelLoader>(nullptr, 0.5f);
        scene.NewObject("DataBox").Add<DataBox>();
        scene.NewObject("LevelToPreSceneDataBox").Add<LevelToPreSceneDataBox>().EnemyCharacterKeyCode = {
            "char42_player"};
        Object& screen = scene.NewObject("Screen");
        PreSceneCharacterLoader& loader = screen.Add<PreSceneCharacterLoader>();
        loader.EnemyAllIconParent = &screen.AddChild("EnemyAllIconParent");
        loader.EnemyAllIconParent->AddChild("Icon0").Add<Image>();
    });
    world.Register("GameScene", [](Scene&) {});
    world.Register("LevelMap", [](Scene&) {});
    world.Open("PreGameScene");
    EXPECT_EQ(world.LogCount("PreSceneCharacterLoader: there is no opponent to draw; back to the level map"),
              1);
    // Long enough for the 0.5 s transition back to the map, which starts at once and does not wait
    // for the battle's timeline.
    world.Advance(0.7);
    EXPECT_EQ(world.ActiveName(), "LevelMap");
    // Passes 4.6 s, when the battle would have opened. A hand-over still pending would pull the
    // player off the map here.
    world.Advance(5);
    EXPECT_EQ(world.ActiveName(), "LevelMap") << "the battle's hand-over was called off";
}

TEST_F(PreSceneTest, UnknownSelectionAndUnknownLevelCharactersFallBackSoundly) {
    world.prefs.WriteString("_myPlayer", "nobody_player");
    // The unknown name is dropped from the list and logged, which leaves char05 as the only
    // opponent; the unknown selection is replaced by char42.
    level = {"ghost_player", "char05_player"};
    EXPECT_EQ(Draw(1), "char05_enemy");
    EXPECT_EQ(Box().PlayerCharacterKeyCode, "char42_player");
    EXPECT_EQ(Loader().AllEnemyCharactersPrefabs.size(), 1u);
    EXPECT_EQ(world.LogCount("PreSceneCharacterLoader: no opponent template for ghost_player"), 1);
}

TEST_F(PreSceneTest, EmptyStripStillHandsTheOpponentOver) {
    stripIcons = 0;
    world.SetCards("char01", 4);
    world.SetCards("char02", 4);
    // char03 is the only one still unopened, so the result does not depend on the seed.
    EXPECT_EQ(Draw(1), "char03_enemy");
    world.SetCards("char03", 4);
    // Changes the list in the box itself and leaves the fixture's level alone. With everyone
    // opened and char42 being the player's own, this list can only give char01.
    world.Active().Find<LevelToPreSceneDataBox>()->EnemyCharacterKeyCode = {"char42_player", "char01_player"};
    EXPECT_EQ(Draw(2), "char01_enemy");
}

TEST_F(PreSceneTest, RollSoundsAndHandOverFollowTheTimeline) {
    world.Open("PreGameScene");
    std::vector<double> roll = world.PlayTimes("sfx_roll_");
    ASSERT_EQ(roll.size(), 1u);
    EXPECT_DOUBLE_EQ(roll[0], 0.0);
    // Stops just before the success sound, due at 2.85 s, to show that it does not come early; the
    // next step of 0.1 s carries the clock past it.
    world.Advance(2.8);
    EXPECT_TRUE(world.PlayTimes("sfx_rollsuccess_").empty());
    world.Advance(0.1);
    std::vector<double> success = world.PlayTimes("sfx_rollsuccess_");
    ASSERT_EQ(success.size(), 1u);
    // Sounds start on frames, so the time may be off by up to one frame of 1/60 s.
    EXPECT_NEAR(success[0], 2.85, 1.0 / 60 + 1e-6);

    // Brings the clock to 4.55 s, just before the scene changes at 4.1 + 0.5 = 4.6 s; the 0.1 s
    // after it crosses that point. Subtracting Now() keeps earlier steps from adding up.
    world.Advance(4.1 + kTransition - world.Now() - 0.05);
    EXPECT_EQ(world.ActiveName(), "PreGameScene");
    world.Advance(0.1);
    EXPECT_EQ(world.ActiveName(), "GameScene");
}

TEST_F(PreSceneTest, WithSoundsOffNothingPlaysButTheScreenGoesOn) {
    world.prefs.WriteInt("_soundsIsOn", 0);
    world.Open("PreGameScene");
    // The same 4.6 s timeline must run without sound, so the hand-over cannot depend on a sound
    // having been played.
    world.Advance(4.1 + kTransition + 0.05);
    EXPECT_TRUE(world.PlayTimes("sfx_roll").empty());
    EXPECT_EQ(world.ActiveName(), "GameScene");
}

}  // namespace
}  // namespace dh
