/*
 * Builds a road map of levels over stored card counts and checks what each level shows and allows.
 * The levels take their icons, covers and the fully collected flag from the card counts present
 * when the map scene opens, so the tests write the counts first and open the map again after
 * changing them. Being open to play is a separate state, which the later tests set by hand or take
 * from the map's own setup.
 */
#include <gtest/gtest.h>

#include "game/collection/ThatLevelInfo.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/support/RoadMapBuilder.h"
#include "game/support/RoadTestWorld.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

// The icon must have a first child that carries an Image: that child is the cover.
Image& CoverOf(Image& icon) {
    return *icon.GetObject().Child(0)->Get<Image>();
}

struct ThatLevelInfoTest : ::testing::Test {
    test::RoadTestWorld world;
    test::RoadMapBuilder map{
        world, {{{"char01", "char02", "char03"}, true, {}}, {{"char04", "char05"}, false, {0}}}};

    // Registers the scene without opening it, which leaves each test free to prepare the store.
    void SetUp() override { map.Register(); }
};

TEST_F(ThatLevelInfoTest, ShowsTheTranslatedNameAndEachCharactersIconOnIconAndCover) {
    world.Open("LevelMap");
    ThatLevelInfo& level = map.Level(0);
    EXPECT_EQ(level.LevelName, "Name of level 1");
    EXPECT_EQ(level.LevelNameTextDisplay->text, "Name of level 1");
    const char* stems[] = {"char01", "char02", "char03"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(level.EnemiesIcons[i]->sprite, world.IconOf(stems[i])) << i;
        EXPECT_EQ(CoverOf(*level.EnemiesIcons[i]).sprite, world.IconOf(stems[i])) << i;
    }
}

TEST_F(ThatLevelInfoTest, CoverShowsHowFarEachCharacterIsCollected) {
    struct Case {
        int cards;
        float fill;
    };
    // The cover loses a quarter per card: 3 cards leave 1 - 3/4 = 0.25, and from 4 cards on it
    // stays at 0.
    const Case cases[] = {{0, 1.0f}, {1, 0.75f}, {2, 0.5f}, {3, 0.25f}, {4, 0.0f}, {9, 0.0f}};
    for (const Case& c : cases) {
        world.SetCards("char02", c.cards);
        world.Open("LevelMap");
        EXPECT_FLOAT_EQ(CoverOf(*map.Level(0).EnemiesIcons[1]).fillAmount, c.fill) << c.cards << " cards";
        // char01 has no cards here, so its full cover shows that counts are not mixed between
        // characters.
        EXPECT_FLOAT_EQ(CoverOf(*map.Level(0).EnemiesIcons[0]).fillAmount, 1.0f);
    }
}

TEST_F(ThatLevelInfoTest, LevelIsFullyOpenedOnlyWhenEveryCharacterIsAndLogsTheCount) {
    // Four cards or more complete a character: 4 and 7 count, 3 does not, which gives the 2 in the
    // log.
    world.SetCards("char01", 4);
    world.SetCards("char02", 7);
    world.SetCards("char03", 3);
    world.Open("LevelMap");
    EXPECT_FALSE(map.Level(0).WasLevelOpened);
    EXPECT_EQ(world.LogCount("Level1 allPlayersOpenedCount 2"), 1);
    EXPECT_EQ(world.LogCount("Level2 allPlayersOpenedCount 0"), 1);

    world.SetCards("char03", 4);
    world.Open("LevelMap");
    EXPECT_TRUE(map.Level(0).WasLevelOpened);
    EXPECT_FALSE(map.Level(1).WasLevelOpened);
    EXPECT_EQ(world.LogCount("Level1 allPlayersOpenedCount 3"), 1);
}

// With no characters none can be incomplete, so 0 of 0 passes.
TEST(ThatLevelInfoEmptyTest, LevelWithoutCharactersCountsAsFullyOpened) {
    test::RoadTestWorld world;
    test::RoadMapBuilder map{world, {{{}, true, {}}}};
    map.Register();
    world.Open("LevelMap");
    EXPECT_TRUE(map.Level(0).WasLevelOpened);
    EXPECT_EQ(world.LogCount("Level1 allPlayersOpenedCount 0"), 1);
}

TEST_F(ThatLevelInfoTest, OpenAndLockedLooks) {
    world.Open("LevelMap");
    ThatLevelInfo& level = map.Level(1);

    level.SetLevelObjectType(true);
    EXPECT_TRUE(level.canOpen);
    EXPECT_EQ(level.LevelImageImage->color, Color(1, 1, 1, 1));
    for (Image* icon : level.EnemiesIcons)
        EXPECT_EQ(icon->color, Color(1, 1, 1, 1));

    level.SetLevelObjectType(false);
    EXPECT_FALSE(level.canOpen);
    EXPECT_NEAR(level.LevelImageImage->color.r, 0.17647059f, 1e-6);
    EXPECT_NEAR(level.LevelImageImage->color.g, 0.17647059f, 1e-6);
    EXPECT_NEAR(level.LevelImageImage->color.b, 0.17647059f, 1e-6);
    EXPECT_EQ(level.LevelImageImage->color.a, 1.0f);
    for (Image* icon : level.EnemiesIcons) {
        EXPECT_NEAR(icon->color.r, 0.49019608f, 1e-6);
        EXPECT_NEAR(icon->color.b, 0.49019608f, 1e-6);
        EXPECT_EQ(icon->color.a, 1.0f);
        // The covers keep their own look.
        EXPECT_EQ(CoverOf(*icon).color, Color::White());
    }
}

TEST_F(ThatLevelInfoTest, TappingALockedLevelChangesNothing) {
    world.Open("LevelMap");
    world.Frames(1);
    LevelToPreSceneDataBox& box = map.Box();
    // Marker values that a tap on an open level would overwrite.
    box.EnemyCharacterKeyCode = {"before_player"};
    box.EnemyMultiCoefLevel = 9;

    ASSERT_FALSE(map.Level(1).canOpen);
    // The press itself succeeds even on a locked level, so the refusal comes from the level and
    // not from a disabled button.
    EXPECT_TRUE(map.Level(1).GetObject().Get<Button>()->Press());
    world.Frames(2);
    EXPECT_FALSE(map.Window().ActiveSelf());
    EXPECT_EQ(box.EnemyCharacterKeyCode, std::vector<std::string>{"before_player"});
    EXPECT_EQ(box.EnemyMultiCoefLevel, 9);

    // The same tap on the open level fills the box with its three characters, which proves the
    // markers could have been replaced.
    EXPECT_TRUE(map.Level(0).GetObject().Get<Button>()->Press());
    EXPECT_TRUE(map.Window().ActiveSelf());
    EXPECT_EQ(box.EnemyCharacterKeyCode.size(), 3u);
}

}  // namespace
}  // namespace dh
