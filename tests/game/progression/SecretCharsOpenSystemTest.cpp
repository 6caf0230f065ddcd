/*
 * Checks how three secret characters are opened by feats read from saved counters, and how the
 * secrets screen shows them. Tests write the counters into the world's preferences before opening
 * a scene, then either call the checker directly, finish a battle, or open the secrets screen, and
 * read the card counts back. An opened character holds 4 cards, and opening starts only from 0.
 * Each test case builds its own world, so no counts carry over between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progression/SecretCharsOpenSystem.h"
#include "game/support/RewardsTestWorld.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/world/SpriteRenderer.h"

namespace dh::test {
namespace {

// The order matters: expected counts, the feats (wins, level, battles) and the screen's groups
// Char01 to Char03 all follow it.
constexpr const char* kSecrets[] = {"char31_player", "char32_player", "char33_player"};
constexpr Color kLit{1, 1, 1, 1};
// Unmet feats use two different colours: the badge turns this dark grey, while the figure turns
// fully black.
constexpr Color kDark{25 / 255.0f, 25 / 255.0f, 25 / 255.0f, 1};
constexpr Color kBlack{0, 0, 0, 1};

// The three feats, each met on its own or all together.
struct Feats {
    bool wins = false;
    bool level = false;
    bool battles = false;
};

// Puts each counter exactly on its threshold or one short of it, so an off-by-one in a comparison
// shows up: 30 or 29 wins, 150 or 149 battles, level index 4 or 3. Call it before opening the
// scene that reads the counters.
void Meet(RewardsTestWorld& world, const Feats& feats) {
    world.prefs.WriteInt("_winBattlesCount", feats.wins ? 30 : 29);
    world.prefs.WriteInt("_allBattlesCount", feats.battles ? 150 : 149);
    // A character in the middle of the list at level 5 (index 4), another just below it.
    world.prefs.WriteInt("char07_player_lvl", feats.level ? 4 : 3);
    // Stays below the threshold in every case, so the level feat depends on char07 alone.
    world.prefs.WriteInt("char02_player_lvl", 3);
}

std::vector<int> SecretCounts(RewardsTestWorld& world) {
    std::vector<int> counts;
    for (const char* key : kSecrets)
        counts.push_back(world.prefs.ReadInt(key));
    return counts;
}

// Returns one colour per sprite under the figure, so comparing with a one-element vector also
// checks that there is exactly one sprite.
std::vector<Color> FigureColors(RewardsTestWorld& world, const std::string& figure) {
    std::vector<SpriteRenderer*> sprites;
    world.Find(figure).GetAllInChildren<SpriteRenderer>(sprites, true);
    std::vector<Color> colors;
    for (SpriteRenderer* s : sprites)
        colors.push_back(s->color);
    return colors;
}

// The opened counts are listed in kSecrets order; a feat that is not met leaves its character at
// 0.
const struct FeatCase {
    const char* name;
    Feats feats;
    std::vector<int> opened;
} kFeatCases[] = {
    {"thirty wins", {true, false, false}, {4, 0, 0}},
    {"a level 5 character", {false, true, false}, {0, 4, 0}},
    {"150 battles", {false, false, true}, {0, 0, 4}},
    {"all three", {true, true, true}, {4, 4, 4}},
    {"none", {false, false, false}, {0, 0, 0}},
};

TEST(SecretCharsOpenSystemTest, TheCheckOpensWhatEachFeatEarnsOnceOnly) {
    for (const FeatCase& c : kFeatCases) {
        SCOPED_TRACE(c.name);
        RewardsTestWorld world;
        Meet(world, c.feats);
        world.Open("Outcome");
        SecretCharsOpenSystem& secrets = *world.Active().Find<SecretCharsOpenSystem>(true);
        bool any = c.feats.wins || c.feats.level || c.feats.battles;
        // The result tells whether this call opened something, not whether a feat is met: the
        // second call below returns false with the same feats.
        EXPECT_EQ(secrets.GameSceneCharOpenChecker(), any);
        EXPECT_EQ(SecretCounts(world), c.opened);
        // Opened characters are not opened again.
        EXPECT_FALSE(secrets.GameSceneCharOpenChecker());
        EXPECT_EQ(SecretCounts(world), c.opened);
        // The wins feat writes the first character's card count to the log as it stood.
        EXPECT_EQ(world.LogCount("0"), c.feats.wins ? 1 : 0);
        // The second check logs 4 because the first one had already opened the character; without
        // the wins feat neither number is logged.
        EXPECT_EQ(world.LogCount("4"), c.feats.wins ? 1 : 0);
    }
}

TEST(SecretCharsOpenSystemTest, PartlyCollectedSecretCharactersAreLeftAlone) {
    // With every feat met, a count of 1 to 3 is neither raised to 4 nor reported as opened.
    for (int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        RewardsTestWorld world;
        Meet(world, {true, true, true});
        for (const char* key : kSecrets)
            world.prefs.WriteInt(key, count);
        world.Open("Outcome");
        EXPECT_FALSE(world.Active().Find<SecretCharsOpenSystem>(true)->GameSceneCharOpenChecker());
        EXPECT_EQ(SecretCounts(world), std::vector<int>(3, count));

        // The secrets screen shows them lit all the same and still leaves the counts.
        world.Open("SecretsScene");
        world.Frames(1);
        EXPECT_EQ(SecretCounts(world), std::vector<int>(3, count));
        for (const char* group : {"Char01", "Char02", "Char03"}) {
            EXPECT_EQ(world.ImageOf(std::string(group) + "LevelImage").color, kLit) << group;
            EXPECT_EQ(FigureColors(world, std::string(group) + "Object"), std::vector<Color>{kLit}) << group;
        }
    }
}

TEST(SecretCharsOpenSystemTest, TheThirtiethWinShowsTheSecretWindowOnceAndTheNextDoesNot) {
    RewardsTestWorld world;
    // One short, so the battle won below brings the count to 30.
    world.prefs.WriteInt("_winBattlesCount", 29);
    world.OpenBattle();
    world.WinBattle();
    world.Advance(1.85);
    EXPECT_EQ(world.prefs.ReadInt("char31_player"), 4);
    EXPECT_TRUE(world.ShownInTurn("SecretCharOpenedWindow"));

    world.OpenBattle();
    world.WinBattle();
    world.Advance(1.85);
    EXPECT_TRUE(world.Shown("WinWindow"));
    // The wins feat is still met after another win, but the character already has its 4 cards, so
    // no window appears.
    EXPECT_FALSE(world.Find("SecretCharOpenedWindow").ActiveSelf());
}

TEST(SecretCharsOpenSystemTest, The150thBattleOpensTheThirdEvenWhenLost) {
    RewardsTestWorld world;
    world.prefs.WriteInt("_allBattlesCount", 149);
    world.OpenBattle();
    world.LoseBattle();
    world.Advance(1.85);
    // A lost battle still counts towards the 150, and the wins feat stays unmet.
    EXPECT_EQ(SecretCounts(world), (std::vector<int>{0, 0, 4}));
    EXPECT_TRUE(world.Shown("LoseWindow"));
    EXPECT_TRUE(world.Shown("SecretCharOpenedWindow"));
}

TEST(SecretCharsOpenSystemTest, TwoFeatsInOneBattleOpenBothUnderOneWindow) {
    RewardsTestWorld world;
    world.prefs.WriteInt("_winBattlesCount", 29);
    world.prefs.WriteInt("_allBattlesCount", 149);
    world.OpenBattle();
    world.WinBattle();
    world.Advance(1.85);
    EXPECT_EQ(SecretCounts(world), (std::vector<int>{4, 0, 4}));
    ASSERT_TRUE(world.ShownInTurn("SecretCharOpenedWindow"));
    int windows = 0;
    // Counts active objects by name across the whole scene, so a second window opened for the
    // other character would give 2.
    world.Active().ForEachObject(
        [&](Object& o) { windows += o.name == "SecretCharOpenedWindow" && o.ActiveSelf(); });
    EXPECT_EQ(windows, 1);
}

TEST(SecretCharsOpenSystemTest, TheSecretsScreenShowsEachFeatDarkOrLit) {
    for (const FeatCase& c : kFeatCases) {
        SCOPED_TRACE(c.name);
        RewardsTestWorld world;
        Meet(world, c.feats);
        world.Open("SecretsScene");
        world.Frames(1);
        // Opening the screen is enough to open the earned characters; the test never calls the
        // checker here.
        EXPECT_EQ(SecretCounts(world), c.opened);
        const bool met[] = {c.feats.wins, c.feats.level, c.feats.battles};
        for (int i = 0; i < 3; ++i) {
            std::string group = "Char0" + std::to_string(i + 1);
            SCOPED_TRACE(group);
            Image& badge = world.ImageOf(group + "LevelImage");
            EXPECT_EQ(badge.color, met[i] ? kLit : kDark);
            // The badge's first child is active only while the feat is unmet.
            EXPECT_EQ(badge.GetObject().Child(0)->ActiveSelf(), !met[i]);
            EXPECT_EQ(FigureColors(world, group + "Object"), std::vector<Color>{met[i] ? kLit : kBlack});
        }
    }
}

TEST(SecretCharsOpenSystemTest, OutsideTheSecretsScreenNothingHappensAtStart) {
    RewardsTestWorld world;
    Meet(world, {true, true, true});
    world.OpenBattle();
    world.Frames(2);
    // All three feats are met, yet the counts stay at 0 because no battle has ended and the
    // checker was not called.
    EXPECT_EQ(SecretCounts(world), (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace dh::test
