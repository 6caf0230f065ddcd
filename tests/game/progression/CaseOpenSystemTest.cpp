/*
 * Checks how the cases screen draws a character, spends a stored case and reloads itself for the
 * next one. The tests write card counts and `_caseCount` to the prefs, open `CasesScene` so that
 * the screen draws from them, then press a button and compare store, cover, animation, sound and
 * scene. Four cards or more mean an opened character, and fewer keep it in the draw. The prefs
 * outlive a scene within one world, so values must be written before the opening that is meant to
 * see them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/battle/EnemyController.h"
#include "game/common/CharactersData.h"
#include "game/progression/CaseOpenSystem.h"
#include "game/support/RewardsTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace dh::test {
namespace {

// Player key codes of every character a case can hold, in the opponent list's order.
std::vector<std::string> CaseCharacters(RewardsTestWorld& world) {
    // Opening the scene makes a draw from the store as it stands, so a test that writes counts
    // after this call has to open the scene again before it looks at Drawn.
    world.Open("CasesScene");
    std::vector<std::string> keys;
    for (Object* o : world.Active().Find<CharactersData>(true)->AllEnemyCharactersPrefabs) {
        // Swaps the last five letters: char05_enemy has 12, the first 7 stay as char05_, and the
        // result is char05_player. The cut relies on every code ending in "enemy".
        std::string enemy = o->Get<EnemyController>()->CharacterKeyCode;
        keys.push_back(enemy.substr(0, enemy.size() - 5) + "player");
    }
    return keys;
}

// Player key of the character on screen, made with the same suffix swap as in CaseCharacters so
// that the two compare equal; empty when nothing was drawn.
std::string Drawn(RewardsTestWorld& world) {
    Object* drawn = world.Active().Find<CaseOpenSystem>()->MainCaseObject;
    if (!drawn)
        return "";
    std::string enemy = drawn->Get<EnemyController>()->CharacterKeyCode;
    return enemy.substr(0, enemy.size() - 5) + "player";
}

// Looked up anew at each call, because a reload replaces the scene and its objects.
Image& Cover(RewardsTestWorld& world) {
    return *world.Find("NewCharacterIcon").Child(0)->Get<Image>();
}

TEST(CaseOpenSystemTest, OnlyCharactersNotYetOpenedAreDrawn) {
    RewardsTestWorld world;
    std::vector<std::string> keys = CaseCharacters(world);
    // With three keys or more, index 1 and the last one differ, and at least one opened character
    // remains that must not be drawn.
    ASSERT_GE(keys.size(), 3u);
    // The counts run 4, 5, 6, 4 and so on, so a surplus above four must keep a character out as
    // well.
    for (std::size_t i = 0; i < keys.size(); ++i)
        world.prefs.WriteInt(keys[i], 4 + int(i % 3));
    // Two closed ones: one about to open, one without a card.
    world.prefs.WriteInt(keys[1], 3);
    world.prefs.WriteInt(keys.back(), 0);
    std::set<std::string> seen;
    // If both closed characters are equally likely, forty openings miss one of them with a chance
    // of 2 in 2^40, so the size check at the end does not hang on luck.
    for (int i = 0; i < 40; ++i) {
        world.Open("CasesScene");
        std::string drawn = Drawn(world);
        ASSERT_TRUE(drawn == keys[1] || drawn == keys.back()) << drawn;
        seen.insert(drawn);
        EXPECT_FALSE(world.Find("AllCharsImage").ActiveSelf());
        EXPECT_TRUE(world.Shown("CaseOpenButton"));
        EXPECT_TRUE(world.Shown("AdCaseOpenButton"));
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(CaseOpenSystemTest, OpeningSpendsACaseAddsTheCardAndReloadsForTheNext) {
    RewardsTestWorld world;
    std::vector<std::string> keys = CaseCharacters(world);
    // One character left to collect, with three cards: this case opens it.
    for (const std::string& key : keys)
        world.prefs.WriteInt(key, 4);
    world.prefs.WriteInt(keys[2], 3);
    world.prefs.WriteInt("_caseCount", 2);
    world.Open("CasesScene");
    world.MarkScene();
    EXPECT_EQ(world.TextOf("CaseCountText"), "2");
    ASSERT_EQ(Drawn(world), keys[2]);
    // The cover starts full even though three cards are stored; it moves only with the press.
    EXPECT_FLOAT_EQ(Cover(world).fillAmount, 1.0f);
    double pressed = world.Now();

    ASSERT_TRUE(world.Press("CaseOpenButton"));
    EXPECT_EQ(world.prefs.ReadInt("_caseCount"), 1);
    EXPECT_EQ(world.prefs.ReadInt(keys[2]), 4);
    EXPECT_FLOAT_EQ(Cover(world).ShownFill(), 0.0f);
    EXPECT_FALSE(world.Find("CaseOpenButton").Get<Button>()->interactable);
    EXPECT_FALSE(world.Find("AdCaseOpenButton").Get<Button>()->interactable);
    EXPECT_EQ(world.LogCount(keys[2]), 1);
    // The count on screen waits for the reload.
    EXPECT_EQ(world.TextOf("CaseCountText"), "2");
    world.Frames(2);
    EXPECT_EQ(world.Find("CaseOpenSystem").Get<Animator>()->StateName(), "Open");

    // Two frames and 0.6 s make about 0.633 s, just short of the sound at 0.65 s; the next 0.1 s
    // passes it.
    world.Advance(0.6);
    EXPECT_TRUE(world.PlayTimes("sfx_endwindow").empty());
    world.Advance(0.1);
    ASSERT_EQ(world.PlayTimes("sfx_endwindow").size(), 1u);
    EXPECT_NEAR(world.PlayTimes("sfx_endwindow")[0] - pressed, 0.65, 1.0 / 60 + 1e-6);

    // 3.25 s, then the loader's half-second transition.
    world.Advance(2.9);
    // About 3.63 s after the press, still under the 3.75 s of wait and transition together;
    // another 0.25 s makes 3.88 s.
    EXPECT_TRUE(world.StillMarked());
    world.Advance(0.25);
    ASSERT_FALSE(world.StillMarked());
    EXPECT_EQ(world.ActiveName(), "CasesScene");
    EXPECT_EQ(world.TextOf("CaseCountText"), "1");
    // Every character is opened now: the stored case stays and the buttons give way.
    EXPECT_TRUE(world.Shown("AllCharsImage"));
    EXPECT_FALSE(world.Find("CaseOpenButton").ActiveSelf());
    EXPECT_FALSE(world.Find("AdCaseOpenButton").ActiveSelf());
    EXPECT_EQ(Drawn(world), "");
}

TEST(CaseOpenSystemTest, WithoutACaseThePressDoesNothing) {
    RewardsTestWorld world;
    world.Open("CasesScene");
    world.MarkScene();
    std::string drawn = Drawn(world);
    ASSERT_FALSE(drawn.empty());
    ASSERT_TRUE(world.Press("CaseOpenButton"));
    ASSERT_TRUE(world.Press("AdCaseOpenButton"));
    // Longer than the 3.75 s an opening takes to reload, so a reload begun by mistake would have
    // removed the mark.
    world.Advance(5);
    EXPECT_TRUE(world.StillMarked());
    EXPECT_EQ(world.prefs.ReadInt("_caseCount"), 0);
    EXPECT_EQ(world.prefs.ReadInt(drawn), 0);
    EXPECT_FLOAT_EQ(Cover(world).fillAmount, 1.0f);
    EXPECT_TRUE(world.Find("CaseOpenButton").Get<Button>()->interactable);
    EXPECT_EQ(world.Find("CaseOpenSystem").Get<Animator>()->StateName(), "Closed");
    EXPECT_TRUE(world.PlayTimes("sfx_endwindow").empty());
}

// The first press turns both buttons off, so either one refuses a frame later. One case goes, 3 to
// 2, one card comes, 0 to 1, and the cover falls to 1 - 1/4 = 0.75.
TEST(CaseOpenSystemTest, TwoQuickPressesOpenOneCase) {
    for (const char* second : {"CaseOpenButton", "AdCaseOpenButton"}) {
        SCOPED_TRACE(second);
        RewardsTestWorld world;
        world.prefs.WriteInt("_caseCount", 3);
        world.Open("CasesScene");
        std::string drawn = Drawn(world);
        ASSERT_TRUE(world.Press("AdCaseOpenButton"));
        world.Frames(1);
        EXPECT_FALSE(world.Press(second));
        EXPECT_EQ(world.prefs.ReadInt("_caseCount"), 2);
        EXPECT_EQ(world.prefs.ReadInt(drawn), 1);
        EXPECT_FLOAT_EQ(Cover(world).fillAmount, 0.75f);
    }
}

TEST(CaseOpenSystemTest, TheCaseCountNeverGoesBelowZero) {
    RewardsTestWorld world;
    world.prefs.WriteInt("_caseCount", 1);
    world.Open("CasesScene");
    ASSERT_TRUE(world.Press("CaseOpenButton"));
    world.Advance(4.0);
    ASSERT_EQ(world.TextOf("CaseCountText"), "0");
    std::string drawn = Drawn(world);
    // The second draw may give the same character, now with one card, or another with none, so the
    // count is read and not assumed.
    int cards = world.prefs.ReadInt(drawn);
    ASSERT_TRUE(world.Press("CaseOpenButton"));
    world.Frames(1);
    EXPECT_EQ(world.prefs.ReadInt("_caseCount"), 0);
    EXPECT_EQ(world.prefs.ReadInt(drawn), cards);

    // Nor with nothing left to draw: the buttons are gone and a direct call spends nothing.
    for (const std::string& key : CaseCharacters(world))
        world.prefs.WriteInt(key, 4);
    world.prefs.WriteInt("_caseCount", 2);
    world.Open("CasesScene");
    // The handler is called itself because hidden buttons offer no press to test, and it must hold
    // back without a drawn character even though two cases are stored.
    world.Active().Find<CaseOpenSystem>()->OpenCaseButtonClicked();
    EXPECT_EQ(world.prefs.ReadInt("_caseCount"), 2);
    // The bare key is what the suffix swap gives when no character name precedes it, so zero here
    // shows that no card went to a nameless key.
    EXPECT_EQ(world.prefs.ReadInt("player"), 0);
}

}  // namespace
}  // namespace dh::test
