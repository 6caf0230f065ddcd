/*
 * Pins down how experience becomes levels and how a level becomes a stat bonus. The state lives in
 * the preference store as two integers per character, under the key code plus "_lvl" and "_xp";
 * the tests write them directly, call the loader, then read them back or ask its getters. The
 * stored level is an index from 0, while the level shown is one higher, so index 25 shows as 26.
 * An award is added to the stored experience and then spent on thresholds of 50, 100, 200 and so
 * on, and the remainder is stored.
 */
#include "game/common/XPLevelLoader.h"

#include <limits>

#include "game/common/SavedData.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Runtime.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {
namespace {

// The loader is handed no store of its own: it works on the one given to the runtime, so SetUp
// must connect it before a test touches xp. Because prefs is declared before rt, it is destroyed
// after it, and the runtime's pointer stays valid.
struct XPLevelLoaderTest : ::testing::Test {
    MemoryPreferenceStore prefs;
    Runtime rt;
    XPLevelLoader xp;
    const std::string hero = "hero_player";
    void SetUp() override { rt.SetPrefs(&prefs); }
};

TEST_F(XPLevelLoaderTest, LevelThresholdsDoubleFromFifty) {
    const int expected[] = {50, 100, 200, 400, 800, 1600, 3200, 6400};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(XPLevelLoader::LevelThreshold(index), expected[index]);
    // 50 × 2^25 is 1,677,721,600, the last doubling that fits a 32-bit int.
    EXPECT_EQ(XPLevelLoader::LevelThreshold(25), 50 * (1 << 25));
    // Past the data model the threshold saturates instead of overflowing.
    EXPECT_EQ(XPLevelLoader::LevelThreshold(40), std::numeric_limits<int>::max());
}

TEST_F(XPLevelLoaderTest, NewCharacterReadsLevelOneWithEmptyBar) {
    EXPECT_EQ(xp.GetCurrentLevelByKeyCode(hero), 1);
    EXPECT_EQ(xp.GetCurrentXPByKeyCode(hero), 0);
    EXPECT_EQ(xp.GetMaxLevelXPByKeyCode(hero), 50);
    EXPECT_FLOAT_EQ(xp.GetXPBarFillAmountByKeyCode(hero), 0.0f);
    // 24 of the 50 needed for the first level: 24 / 50 = 0.48.
    prefs.WriteInt(hero + "_xp", 24);
    EXPECT_FLOAT_EQ(xp.GetXPBarFillAmountByKeyCode(hero), 0.48f);
}

TEST_F(XPLevelLoaderTest, AwardsTurnIntoLevelsWithTheRemainderCarried) {
    struct Case {
        int startLevel, startXP, award, level, xpLeft;
    } cases[] = {
        {0, 0, 50, 1, 0},     // exactly the threshold levels up and leaves 0
        {0, 0, 49, 0, 49},    // one short stays
        {0, 0, 400, 3, 50},   // 400 - 50 - 100 - 200 = 50, below 400
        {0, 45, 10, 1, 5},    // the win window's example: level 2 with 5 of 100
        {2, 150, 60, 3, 10},  // from level 3: 210 - 200
    };
    for (const Case& c : cases) {
        prefs.ClearAll();
        prefs.WriteInt(hero + "_lvl", c.startLevel);
        prefs.WriteInt(hero + "_xp", c.startXP);
        xp.AddCharacterXPByKeyCode(hero, c.award);
        // The store holds the index, not the level shown: 45 + 10 = 55 spends 50, leaving index 1,
        // shown as level 2, with 5.
        EXPECT_EQ(prefs.ReadInt(hero + "_lvl"), c.level) << c.startXP << " + " << c.award;
        EXPECT_EQ(prefs.ReadInt(hero + "_xp"), c.xpLeft) << c.startXP << " + " << c.award;
    }
}

TEST_F(XPLevelLoaderTest, OneCheckRaisesAtMostTwentyLevels) {
    // Twenty-one levels of experience at once: 50 × (2^21 − 1).
    const int enough = 50 * ((1 << 21) - 1);
    // The thresholds of indexes 0 to 20 add up to exactly this award. Twenty levels use 50 × (2^20
    // − 1), which leaves 50 × 2^20, the whole threshold of index 20, still unspent.
    xp.AddCharacterXPByKeyCode(hero, enough);
    EXPECT_EQ(prefs.ReadInt(hero + "_lvl"), 20);
    EXPECT_EQ(prefs.ReadInt(hero + "_xp"), XPLevelLoader::LevelThreshold(20));
    // The rest is not lost: a second check spends it and lands on index 21 with nothing over.
    xp.CheckNewLevelByKeyCode(hero);
    EXPECT_EQ(prefs.ReadInt(hero + "_lvl"), 21);
    EXPECT_EQ(prefs.ReadInt(hero + "_xp"), 0);
}

// A damaged or edited save is read within the meaningful range, and sums are held there: a level
// index of a hundred million once gave a fighter 705 million health.
TEST_F(XPLevelLoaderTest, ATamperedSaveReadsWithinItsRangeAndSumsAreHeldThere) {
    const int most = std::numeric_limits<int>::max();
    // No row gains a level. Stored values are first brought into range, index 0 to 25 and
    // experience from 0 up, and then the award is added; at index 25 experience may pass the
    // threshold without being spent.
    struct Case {
        const char* what;
        int storedLevel, storedXP, award;
        int levelShown, xpAfter, healthBonusOf100;
    } cases[] = {
        {"a level index of 1e8", 100000000, 0, 10, 26, 10, 250},
        {"a negative level index", -7, 0, 10, 1, 10, 0},
        {"negative experience", 0, -100, 10, 1, 10, 0},
        {"experience at the largest int", 25, most, 10, 26, most, 250},
        {"the last level is never left", 25, XPLevelLoader::LevelThreshold(25) - 1, 5, 26,
         XPLevelLoader::LevelThreshold(25) + 4, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs.ClearAll();
        prefs.WriteInt(hero + "_lvl", c.storedLevel);
        prefs.WriteInt(hero + "_xp", c.storedXP);
        EXPECT_EQ(xp.GetCharStatsByMultiCoefByKeyCode(hero, 100), c.healthBonusOf100);
        EXPECT_EQ(xp.AddCharacterXPByKeyCode(hero, c.award), 0);
        EXPECT_EQ(xp.GetCurrentLevelByKeyCode(hero), c.levelShown);
        EXPECT_EQ(xp.GetCurrentXPByKeyCode(hero), c.xpAfter);
    }
    // The largest int plus one stays where it is, and -3 counts as 0, so adding one gives 1.
    for (int stored : {most, -3}) {
        prefs.WriteInt("_caseCount", stored);
        saved::AddToCount(prefs, "_caseCount", 1);
        EXPECT_EQ(saved::ReadCount(prefs, "_caseCount"), stored < 0 ? 1 : most);
    }
    EXPECT_EQ(saved::ClampedSum(most, most), most);
    EXPECT_EQ(saved::ClampedSum(5, -9), 0);
}

TEST_F(XPLevelLoaderTest, StatBonusIsATenthPerLevelTruncated) {
    struct Case {
        int levelIndex, base, bonus;
    } cases[] = {{0, 95, 0}, {2, 95, 19}, {1, 9, 0}, {2, 9, 1}, {3, 100, 30}, {2, -15, -3}};
    // The bonus is base × index / 10 with the fraction dropped: 9 × 2 / 10 = 1.8 gives 1. The
    // variant taking an index and the one reading it from the store must agree.
    for (const Case& c : cases) {
        EXPECT_EQ(xp.GetCharStatsByMultiCoefByManually(c.levelIndex, c.base), c.bonus);
        prefs.WriteInt(hero + "_lvl", c.levelIndex);
        EXPECT_EQ(xp.GetCharStatsByMultiCoefByKeyCode(hero, c.base), c.bonus);
    }
}

TEST_F(XPLevelLoaderTest, AwardsAreEightToEleven) {
    std::set<int> seen;
    RandomGenerator draws(3);
    for (int i = 0; i < 400; ++i)
        seen.insert(XPLevelLoader::GenerateRandomXPValue(draws));
    // Comparing whole sets checks both directions: no draw falls outside 8 to 11, and each of the
    // four values does turn up.
    EXPECT_EQ(seen, (std::set<int>{8, 9, 10, 11}));
}

TEST_F(XPLevelLoaderTest, RankBadgeFollowsTheLevelAndHoldsTheLastPastTheTable) {
    Picture one, two;
    one.name = "rank_01";
    two.name = "rank_02";
    // With no badges in the table the answer is null, not a read past its end.
    EXPECT_EQ(xp.GetLevelRankSpriteByKeyCode(hero), nullptr);
    xp.LevelsRankSprites = {&one, &two};
    EXPECT_EQ(xp.GetLevelRankSpriteByKeyCode(hero), &one);
    prefs.WriteInt(hero + "_lvl", 1);
    EXPECT_EQ(xp.GetLevelRankSpriteByKeyCode(hero), &two);
    prefs.WriteInt(hero + "_lvl", 9);
    EXPECT_EQ(xp.GetLevelRankSpriteByKeyCode(hero), &two);
}

}  // namespace
}  // namespace dh
