/*
 * Exercises the level map from saved card counts to the data handed to the pre-battle screen.
 * Tests write cards first and then open "LevelMap", because the open state of a level is worked
 * out when the scene opens; opening it again picks up changed cards. Pressing a level's button
 * fills the level window and the hand-over box, and closing hides the window only after a delay.
 * The fixture's world and map are shared by the helper and the tests, so cards set early in a test
 * still count after a later opening.
 */
#include <gtest/gtest.h>

#include "game/collection/LevelsProgressSystem.h"
#include "game/collection/ThatLevelInfo.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/support/RoadMapBuilder.h"
#include "game/support/RoadTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

using test::RoadLevel;

// Level 1 is the default; level 2 follows it; level 3 follows either 1 or 2; level 4 has no
// previous level at all.
std::vector<RoadLevel> Chain() {
    // Each row holds the characters, the default flag, the previous levels, the number of
    // backgrounds and the value expected later as EnemyMultiCoefLevel. Previous levels are
    // zero-based indexes in search order, so {1, 0} means level 2 first and then level 1.
    return {{{"char01", "char02", "char03"}, true, {}, 2, 0},
            {{"char04", "char05"}, false, {0}, 3, 2},
            {{"char42"}, false, {1, 0}, 2, 5},
            {{"char02"}, false, {}, 2, 1}};
}

struct LevelsProgressSystemTest : ::testing::Test {
    test::RoadTestWorld world;
    test::RoadMapBuilder map{world, Chain()};

    void SetUp() override {
        // The starting character is not on the levels before level 3 here.
        world.prefs.WriteInt("char42_player", 0);
        map.Register();
    }
    // The index is zero-based while names and log lines count from one, so Open(1) answers for
    // "Level2".
    bool Open(int level) const { return map.Level(level).canOpen; }
};

TEST_F(LevelsProgressSystemTest, FreshSaveOpensOnlyTheDefaultLevel) {
    world.Open("LevelMap");
    EXPECT_TRUE(Open(0));
    EXPECT_FALSE(Open(1));
    EXPECT_FALSE(Open(2));
    EXPECT_FALSE(Open(3));
    EXPECT_EQ(map.Level(0).LevelImageImage->color, Color::White());
    EXPECT_EQ(map.Level(1).LevelImageImage->color, ThatLevelInfo::LockedPictureColor);
}

TEST_F(LevelsProgressSystemTest, DefaultLevelIsOpenWhateverTheSave) {
    for (int cards : {0, 4, -3, 100}) {
        // Cards are not what opens this level, so zero, a full set, a negative count and a far too
        // large one must give the same answer.
        world.SetCards("char01", cards);
        world.Open("LevelMap");
        EXPECT_TRUE(Open(0)) << cards;
    }
}

TEST_F(LevelsProgressSystemTest, OneOpenedCharacterOfAPreviousLevelOpensTheNext) {
    world.SetCards("char01", 3);
    world.Open("LevelMap");
    EXPECT_FALSE(Open(1)) << "three cards do not open a character";

    // Four cards open a character. char01 still has its three, so char03 alone, one of the three
    // on level 1, is enough to open level 2.
    world.SetCards("char03", 4);
    world.Open("LevelMap");
    EXPECT_TRUE(Open(1));
    EXPECT_EQ(map.Level(1).LevelImageImage->color, Color::White());
    EXPECT_EQ(map.Level(1).EnemiesIcons[0]->color, Color::White());
}

TEST_F(LevelsProgressSystemTest, EitherOfTwoPreviousLevelsOpensTheLevel) {
    // Level 3 lists level 2 first, then level 1.
    world.SetCards("char05", 4);
    world.Open("LevelMap");
    EXPECT_TRUE(Open(2)) << "through its first previous level";

    world.SetCards("char05", 0);
    // char02 stands on level 1, the second entry of level 3's list. Five cards, one more than
    // needed, still count as opened.
    world.SetCards("char02", 5);
    world.Open("LevelMap");
    EXPECT_TRUE(Open(2)) << "through its second previous level, the first having none";
    EXPECT_EQ(LevelsProgressSystem::OpenedCharactersCount(map.Level(1).LevelEnemies), 0);
}

TEST_F(LevelsProgressSystemTest, LogsEachPreviousLevelLookedAtUntilOneOpens) {
    world.SetCards("char02", 4);
    world.Open("LevelMap");
    // Level 3: level 2 has none of its 2 opened, then level 1 has one of its 3, and the search ends.
    EXPECT_EQ(world.LogCount("Level3 prevOpenedCharsValue 0"), 1);
    EXPECT_EQ(world.LogCount("Level3 prevCharsKeyCode 2"), 1);
    EXPECT_EQ(world.LogCount("Level3 prevOpenedCharsValue 1"), 1);
    EXPECT_EQ(world.LogCount("Level3 prevCharsKeyCode 3"), 1);
    // Level 2 has level 1 as its only previous level, and char02 is the one opened character
    // there.
    EXPECT_EQ(world.LogCount("Level2 prevOpenedCharsValue 1"), 1);
    EXPECT_EQ(world.LogCount("Level1 prevOpenedCharsValue 0"), 0) << "a default level looks at nothing";
}

TEST_F(LevelsProgressSystemTest, LevelWithoutPreviousLevelsNeverOpensAndKeepsItsAuthoredLook) {
    for (const char* stem : {"char01", "char02", "char03", "char04", "char05", "char42"})
        world.SetCards(stem, 4);
    world.Open("LevelMap");
    EXPECT_FALSE(Open(3));
    // With every character of the chain opened, an empty list of previous levels still does not
    // count as fulfilled. The colours stay as authored, neither white nor LockedPictureColor, so
    // such a level is skipped rather than painted as locked.
    EXPECT_EQ(map.Level(3).LevelImageImage->color, map.authoredColor);
    EXPECT_EQ(map.Level(3).EnemiesIcons[0]->color, map.authoredColor);
    // The button itself accepts the press; it is the level's closed state that keeps the window
    // hidden.
    EXPECT_TRUE(map.Level(3).GetObject().Get<Button>()->Press());
    EXPECT_FALSE(map.Window().ActiveSelf());
}

TEST_F(LevelsProgressSystemTest, OpeningALevelFillsAndShowsTheWindowAndHandsTheLevelOver) {
    world.SetCards("char02", 2);
    world.SetCards("char03", 4);
    world.Open("LevelMap");
    world.Frames(1);
    ASSERT_TRUE(map.Level(0).GetObject().Get<Button>()->Press());

    EXPECT_TRUE(map.Window().ActiveSelf());
    EXPECT_TRUE(map.WindowAnimator().IsTriggerSet("open"));
    EXPECT_EQ(map.Progress().LevelWindowLevelNameText->text, "Name of level 1");
    const char* stems[] = {"char01", "char02", "char03"};
    // The cover shrinks as cards come in, by a quarter for each of the four: char01 has 0 cards
    // and is fully covered, char02 has 2 and is half covered, char03 has 4 and is uncovered.
    const float fills[] = {1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(map.WindowIcon(i).sprite, world.IconOf(stems[i]));
        EXPECT_EQ(map.WindowCover(i).sprite, world.IconOf(stems[i]));
        EXPECT_FLOAT_EQ(map.WindowCover(i).fillAmount, fills[i]);
    }
    EXPECT_EQ(map.Progress().LevelWindowLevelImage->sprite, world.Art("level_picture_1"));
    EXPECT_EQ(map.WindowBackground(0).sprite, world.Art(test::RoadMapBuilder::Background(0, 0)));
    EXPECT_EQ(map.WindowBackground(1).sprite, world.Art(test::RoadMapBuilder::Background(0, 1)));

    LevelToPreSceneDataBox& box = map.Box();
    EXPECT_EQ(box.EnemyCharacterKeyCode,
              (std::vector<std::string>{"char01_player", "char02_player", "char03_player"}));
    EXPECT_EQ(box.BGSprites, map.Level(0).LevelBGs);
    EXPECT_EQ(box.EnemyMultiCoefLevel, 0);
    // Only char03 of the three is opened here, which is not enough for this flag; the next test
    // has both characters of level 2 opened and expects true.
    EXPECT_FALSE(box.WasLevelOpened);

    // The trigger is only pending right after the press; the animator needs a frame to take it and
    // change state.
    world.Frames(1);
    EXPECT_EQ(map.WindowAnimator().StateName(), "Open");
}

TEST_F(LevelsProgressSystemTest, OpeningAnotherLevelReplacesEveryFieldOfTheBox) {
    // char01 is what unlocks level 2; char04 and char05 are level 2's own characters and make
    // WasLevelOpened true.
    for (const char* stem : {"char04", "char05", "char01"})
        world.SetCards(stem, 4);
    world.Open("LevelMap");
    world.Frames(1);
    map.Level(0).GetObject().Get<Button>()->Press();
    map.Progress().CloseLevelWindow();
    world.Advance(1.0);
    map.Level(1).GetObject().Get<Button>()->Press();

    LevelToPreSceneDataBox& box = map.Box();
    // Two entries, not five: the list of level 1 is replaced and not added to.
    EXPECT_EQ(box.EnemyCharacterKeyCode, (std::vector<std::string>{"char04_player", "char05_player"}));
    EXPECT_EQ(box.BGSprites, map.Level(1).LevelBGs);
    EXPECT_EQ(box.BGSprites.size(), 3u);
    EXPECT_EQ(box.EnemyMultiCoefLevel, 2);
    EXPECT_TRUE(box.WasLevelOpened);
    // The window has three icons; the third, left over from level 1, is hidden.
    EXPECT_EQ(map.WindowIcon(0).sprite, world.IconOf("char04"));
    EXPECT_EQ(map.WindowIcon(1).sprite, world.IconOf("char05"));
    EXPECT_FALSE(map.WindowIcon(2).GetObject().ActiveSelf());
    map.Progress().CloseLevelWindow();
    world.Advance(1.0);
    map.Level(0).GetObject().Get<Button>()->Press();
    // The icon hidden for level 2 has to be switched on again, as filling in a sprite alone would
    // leave it invisible.
    EXPECT_TRUE(map.WindowIcon(2).GetObject().ActiveSelf());
    EXPECT_EQ(map.WindowIcon(2).sprite, world.IconOf("char03"));
}

TEST_F(LevelsProgressSystemTest, ClosingHidesTheWindowAfterItsAnimationAndTheBoxKeepsTheLevel) {
    world.Open("LevelMap");
    world.Frames(1);
    map.Level(0).GetObject().Get<Button>()->Press();
    world.Advance(0.5);

    double closedAt = world.Now();
    map.Progress().CloseLevelWindow();
    EXPECT_TRUE(map.WindowAnimator().IsTriggerSet("close"));
    world.Advance(0.55);
    EXPECT_TRUE(map.Window().ActiveSelf()) << "still closing";
    // Steps one frame at a time to catch the moment of hiding. The two-second limit ends the loop
    // if the window stays up, and the check below then fails instead of the test hanging.
    while (map.Window().ActiveSelf() && world.Now() < closedAt + 2)
        world.Frames(1);
    // Hiding can only be noticed on a frame boundary, so one frame of 1/60 s is allowed, plus a
    // little for rounding.
    EXPECT_NEAR(world.Now() - closedAt, LevelsProgressSystem::CloseSeconds, 1.0 / 60 + 1e-6);

    LevelToPreSceneDataBox& box = map.Box();
    EXPECT_EQ(box.EnemyCharacterKeyCode.size(), 3u);
    EXPECT_EQ(box.EnemyCharacterKeyCode[0], "char01_player");
    EXPECT_EQ(box.BGSprites, map.Level(0).LevelBGs);
}

TEST_F(LevelsProgressSystemTest, WindowOpenedAgainWhileClosingStaysOpen) {
    world.Open("LevelMap");
    world.Frames(1);
    map.Level(0).GetObject().Get<Button>()->Press();
    map.Progress().CloseLevelWindow();
    world.Advance(0.2);
    // This press comes 0.2 s into the closing, before the window has been hidden. The hide
    // belonging to that close must not strike the window that has just been opened again.
    map.Level(0).GetObject().Get<Button>()->Press();
    world.Advance(1.0);
    EXPECT_TRUE(map.Window().ActiveSelf());
}

TEST_F(LevelsProgressSystemTest, TryingALockedLevelFillsTheWindowButLeavesItHidden) {
    world.Open("LevelMap");
    world.Frames(1);
    // Calls the handler directly with the object of a locked level. The window's texts are filled
    // before the lock is respected, but the box stays empty, so a refused level cannot reach the
    // pre-battle screen.
    map.Progress().TryToOpenLevel(&map.Level(1).GetObject());
    EXPECT_FALSE(map.Window().ActiveSelf());
    EXPECT_EQ(map.Progress().LevelWindowLevelNameText->text, "Name of level 2");
    EXPECT_TRUE(map.Box().EnemyCharacterKeyCode.empty());
}

TEST(LevelsProgressSystemWindowTest, LevelWithFewerBackgroundsThanPreviewsHidesTheSpareOnes) {
    test::RoadTestWorld world;
    // Both levels are default ones, so no cards are needed. The first has no backgrounds and the
    // second has one, against the two previews checked here.
    test::RoadMapBuilder map{world,
                             {{{"char01", "char02", "char03"}, true, {}, 0}, {{"char04"}, true, {}, 1}}};
    map.Register();
    world.Open("LevelMap");
    world.Frames(1);
    map.Level(1).GetObject().Get<Button>()->Press();
    EXPECT_TRUE(map.WindowBackground(0).GetObject().ActiveSelf());
    EXPECT_FALSE(map.WindowBackground(1).GetObject().ActiveSelf());
    // Pressed without closing the window first: the preview used by the other level must be hidden
    // again, and an empty background list does not stop the window from showing.
    map.Level(0).GetObject().Get<Button>()->Press();
    EXPECT_FALSE(map.WindowBackground(0).GetObject().ActiveSelf());
    EXPECT_TRUE(map.Box().BGSprites.empty());
    EXPECT_TRUE(map.Window().ActiveSelf());
}

}  // namespace
}  // namespace dh
