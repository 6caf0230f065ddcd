/*
 * Tests how one of a level's backgrounds is drawn at random, shown in the icon strip and handed to
 * the battle through DataBox. The scene is authored anew at each opening from the fixture's
 * backgrounds and stripCount, so tests change those first and then open it. The random generator
 * is seeded before the opening too, because the draw is already done when Open returns.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/collection/PreSceneBGs.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/support/RoadTestWorld.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace dh {
namespace {

// The background strip of the pre-battle screen over a level with the given backgrounds.
struct PreSceneBGsTest : ::testing::Test {
    test::RoadTestWorld world;
    // Uses world in its initialiser, so world has to stay declared before it.
    std::vector<const Picture*> backgrounds = {world.Art("bg_a"), world.Art("bg_b"), world.Art("bg_c")};
    int stripCount = 6;

    void SetUp() override {
        world.Register("PreGameScene", [this](Scene& scene) {
            scene.NewObject("DataBox").Add<DataBox>();
            scene.NewObject("LevelToPreSceneDataBox").Add<LevelToPreSceneDataBox>().BGSprites = backgrounds;
            Object& strip = scene.NewObject("AllBGParent");
            for (int i = 0; i < stripCount; ++i)
                strip.AddChild("BG" + std::to_string(i)).Add<Image>();
            scene.NewObject("Backgrounds").Add<PreSceneBGs>().AllBGParent = &strip;
        });
    }

    PreSceneBGs& Backgrounds() const { return *world.Active().Find<PreSceneBGs>(); }
    const Picture* Strip(int i) const { return Backgrounds().AllBGParent->Child(i)->Get<Image>()->sprite; }
    DataBox& Box() const { return *world.Active().Find<DataBox>(true); }
};

TEST_F(PreSceneBGsTest, SecondToLastOfTheStripShowsTheChosenBackgroundHandedToTheBattle) {
    std::set<const Picture*> chosen;
    // One seed shows only one choice; thirty give each of the three backgrounds ample chance to
    // come up, which the size check after the loop relies on.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        world.rt.Rng().Seed(seed);
        world.Open("PreGameScene");
        const Picture* main = Backgrounds().MainBGSprite;
        ASSERT_NE(main, nullptr);
        chosen.insert(main);
        // In a strip of six this is child 4, and it must show the very picture stored in the box.
        EXPECT_EQ(Strip(stripCount - 2), main);
        EXPECT_EQ(Box().BGSprite, main);
        EXPECT_EQ(Backgrounds().AllBGSprites, backgrounds);
        for (int i = 0; i < stripCount; ++i)
            EXPECT_NE(Strip(i), nullptr);
    }
    EXPECT_EQ(chosen.size(), 3u);
    EXPECT_GE(world.LogCount("bg_a"), 1);
}

TEST_F(PreSceneBGsTest, OneBackgroundIsShownEverywhere) {
    backgrounds = {world.Art("bg_only")};
    world.Open("PreGameScene");
    for (int i = 0; i < stripCount; ++i)
        EXPECT_EQ(Strip(i), backgrounds[0]);
    EXPECT_EQ(Box().BGSprite, backgrounds[0]);
}

TEST_F(PreSceneBGsTest, LevelWithoutBackgroundsLeavesTheBattlesBackgroundAndTheStripAlone) {
    backgrounds = {};
    // An earlier scene puts a background into the box. It must still be there after the next scene
    // opens with a DataBox of its own, and an empty level must not clear it.
    world.Register("Before", [this](Scene& scene) {
        scene.NewObject("DataBox").Add<DataBox>().BGSprite = world.Art("bg_earlier");
    });
    world.Open("Before");
    world.Open("PreGameScene");
    EXPECT_EQ(Backgrounds().MainBGSprite, nullptr);
    EXPECT_EQ(Box().BGSprite, world.Art("bg_earlier"));
    EXPECT_EQ(Strip(0), nullptr);
    EXPECT_EQ(world.LogCount("PreSceneBGs: the level has no backgrounds; the battle keeps the one it had"),
              1);
}

TEST_F(PreSceneBGsTest, ShortStripsStillShowTheChoice) {
    // The second to last of two is child 0. A strip of one has no such child, so its only icon
    // takes the choice; an empty strip shows nothing, yet the box is still filled.
    for (int count : {0, 1, 2}) {
        stripCount = count;
        world.Open("PreGameScene");
        const Picture* main = Backgrounds().MainBGSprite;
        EXPECT_EQ(Box().BGSprite, main);
        if (count > 0) {
            EXPECT_EQ(Strip(0), main) << count;
        }
    }
}

}  // namespace
}  // namespace dh
