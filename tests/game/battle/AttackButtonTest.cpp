/*
 * Checks when the attack, heal and skill buttons of a battle accept a press, what an accepted
 * press costs and starts, and how reload and missing mana are shown. Each test sets up a battle,
 * opens it in a headless world with the opponent's sequences stopped, presses buttons by name and
 * reads back mana, health, sounds, texts and overlays. Changes to the setup must come before
 * Open(), since the world is built from it there. Time moves only when a test advances frames or
 * seconds.
 */
#include <gtest/gtest.h>

#include "game/battle/AttackButton.h"
#include "game/battle/BattleHint.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/support/BattleTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh::test {
namespace {

// Holds the battle's setup and the world made from it. Open() may be called repeatedly, and each
// call starts a new battle, so no mana, reload or sound carries over from one case to the next.
struct AttackButtonTest : ::testing::Test {
    BattleSetup setup;
    std::unique_ptr<BattleTestWorld> world;
    void Open() {
        world.reset();  // one runtime at a time
        world = std::make_unique<BattleTestWorld>(setup);
        world->Open();
        // Only the buttons act in these tests.
        world->Enemy().StopAllSequences();
    }
    PlayerController& Player() { return world->Player(); }
    // Takes off the difference to the wanted value: from 50 down to 19 it subtracts 31.
    void SetMana(int mana) { Player().MinusManaValue(Player().PlayerMana - mana); }
    std::string Hint() { return world->GetScene().Find<BattleHint>()->ShownKey(); }
    // The texts of the numbers rising over the fighters now.
    std::vector<std::string> Numbers() {
        std::vector<std::string> shown;
        world->GetScene().ForEachObject([&](Object& o) {
            // Other objects may be called "Value" too, so the parent's name decides; numbers
            // already destroyed are left out.
            if (o.name == "Value" && o.Parent() && o.Parent()->name == "DamageNumber" && !o.IsDestroyed())
                shown.push_back(o.Get<Text>()->text);
        });
        return shown;
    }
};

// A heal needs its price in mana and something to heal: at full health it would only burn both.
TEST_F(AttackButtonTest, HealNeedsItsPriceInManaAndMissingHealth) {
    // Mana of 19, 20 and 21 brackets the price of 20. The last two rows share 50 mana and differ
    // by one point of missing health: that single point is enough for a heal, at the full price,
    // leaving 30.
    struct Case {
        int mana;
        int hit;
        bool heals;
        int manaAfter;
        const char* hint;  // what a refused press says
    } cases[] = {{19, 50, false, 19, "7_battle_not_enough_mana"},
                 {20, 50, true, 0, ""},
                 {21, 50, true, 1, ""},
                 {50, 0, false, 50, "7_battle_full_health"},
                 {50, 1, true, 30, ""}};
    setup.player.healPrice = 20;
    for (const Case& c : cases) {
        Open();
        Player().GetHit(c.hit);
        // Read after the hit, so that any gain from here on is the heal's own.
        int before = Player().PlayerHealth;
        SetMana(c.mana);
        // The hit may raise numbers of its own; counting them first lets the test look for exactly
        // one more after a heal and none after a refusal.
        const std::vector<std::string> hits = Numbers();
        world->Press("HealButton");
        EXPECT_EQ(Hint(), c.hint) << "mana " << c.mana << " hit " << c.hit;
        // A heal rises as a green "+N" of what it gave, never more than was missing.
        std::vector<std::string> numbers = Numbers();
        ASSERT_EQ(numbers.size(), hits.size() + (c.heals ? 1 : 0));
        if (c.heals)
            EXPECT_EQ(numbers.back(), "+" + std::to_string(Player().PlayerHealth - before));
        EXPECT_EQ(world->TextOf("HealButton/PriceTag/Price"), "20");
        EXPECT_EQ(Player().PlayerMana, c.manaAfter) << "mana " << c.mana << " hit " << c.hit;
        EXPECT_EQ(Player().PlayerHealth > before, c.heals);
        EXPECT_EQ(world->Played("sfx_heal"), c.heals ? 1 : 0);
        // A refused press leaves the button ready.
        EXPECT_EQ(world->Action("HealButton").isReloaded, !c.heals);
        EXPECT_EQ(world->TextOf("PlayerManaBar"), std::to_string(c.manaAfter) + " / 50");
    }
}

// Mana of 9, 10 and 11 brackets the price of 10. A cast must take the mana, play the sound, set
// the animator's index and start the reload; a refused press must do none of these.
TEST_F(AttackButtonTest, SkillNeedsItsPriceAndPlaysTheSkillObject) {
    struct Case {
        int mana;
        bool casts;
    } cases[] = {{9, false}, {10, true}, {11, true}};
    for (const Case& c : cases) {
        Open();
        world->Advance(4.05);  // skill buttons start the battle reloading: skill_a's 4 s
        ASSERT_TRUE(world->Action("SkillButton1").isReloaded);
        ASSERT_EQ(world->Action("SkillButton1").SkillManaPrice, 10);
        SetMana(c.mana);
        Object& skillObject = *world->GetScene().FindObject("PlayerSM/skill_a");
        // A scale no cast would leave behind: a cast replaces it with (1, 1, 0), so finding (5, 5,
        // 5) afterwards proves the object was not touched.
        skillObject.localScale = {5, 5, 5};
        world->Frames(1);
        // The price shows, red while it cannot be paid; a press without it says why.
        const Text& price = *world->GetScene().FindObject("SkillButton1/PriceTag/Price")->Get<Text>();
        EXPECT_EQ(price.text, "10");
        // Red is told by a green part below one half, which must hold exactly when the press will
        // be refused.
        EXPECT_EQ(price.color.g < 0.5f, !c.casts) << "mana " << c.mana;
        world->Press("SkillButton1");
        EXPECT_EQ(Hint(), c.casts ? "" : "7_battle_not_enough_mana");
        EXPECT_EQ(Player().PlayerMana, c.casts ? c.mana - 10 : c.mana) << "mana " << c.mana;
        EXPECT_EQ(world->TextOf("PlayerManaBar"), std::to_string(Player().PlayerMana) + " / 50");
        EXPECT_EQ(world->Played("sfx_skill"), c.casts ? 1 : 0);
        EXPECT_EQ(Player().GetObject().Get<Animator>()->GetInteger("skill_index"), c.casts ? 1 : 0);
        EXPECT_EQ(skillObject.localScale, c.casts ? Vec3(1, 1, 0) : Vec3(5, 5, 5));
        EXPECT_EQ(world->Action("SkillButton1").isReloaded, !c.casts);
    }
}

// The mana is full throughout, so only the reload can refuse these presses. It stays at 50 to the
// end, which also shows that the attack costs none.
TEST_F(AttackButtonTest, AReloadingButtonRefusesEvenWithMana) {
    Open();
    ASSERT_TRUE(world->Press("AttackButton"));
    EXPECT_EQ(world->Played("sfx_attack"), 1);
    world->Frames(10);
    world->Press("AttackButton");
    EXPECT_EQ(world->Played("sfx_attack"), 1);
    world->Press("SkillButton2");  // still in its first reload
    EXPECT_EQ(world->Played("sfx_skill"), 0);
    EXPECT_EQ(Player().PlayerMana, 50);
}

TEST_F(AttackButtonTest, EveryPressIsRefusedOnceTheOpponentIsDead) {
    Open();
    world->Enemy().GetHit(1000);
    // Counted after the deadly hit, so that sounds of the death itself are not taken for those of
    // a press.
    std::size_t sounds = world->audio.History().size();
    for (const char* name : {"AttackButton", "HealButton"}) {
        // The button is ready beforehand, so the refusal cannot come from a reload.
        ASSERT_TRUE(world->Action(name).isReloaded);
        world->Press(name);
        EXPECT_TRUE(world->Action(name).isReloaded) << name;
    }
    EXPECT_EQ(world->audio.History().size(), sounds);
    EXPECT_EQ(Player().PlayerMana, 50);
}

// At 60 frames a second 2 s make 120 frames; one frame either way is allowed for rounding in the
// summed time.
TEST_F(AttackButtonTest, ReloadOfTwoSecondsTakesOneHundredTwentyFrames) {
    setup.healReload = 2;
    Open();
    world->Frames(3);
    // Without missing health the heal would be refused and no reload would start.
    Player().GetHit(40);
    ASSERT_TRUE(world->Press("HealButton"));
    AttackButton& heal = world->Action("HealButton");
    Image& overlay = *heal.ReloadImage;
    EXPECT_FALSE(heal.isReloaded);
    EXPECT_NEAR(overlay.fillAmount, 1.0f, 0.01f);
    int frames = 0;
    float lastFill = overlay.ShownFill();
    // The cap of 200 ends the loop if the reload never finishes; the upper bound below then fails.
    while (!heal.isReloaded && frames < 200) {
        world->Frames(1);
        ++frames;
        // The overlay may stand still for a frame but must not grow again.
        EXPECT_LE(overlay.ShownFill(), lastFill);
        lastFill = overlay.ShownFill();
    }
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 121);
    EXPECT_EQ(overlay.fillAmount, 0.0f);
    Player().GetHit(40);
    EXPECT_TRUE(world->Press("HealButton"));
    EXPECT_EQ(world->Played("sfx_heal"), 2);
}

// With a reload of 0 the third skill starts ready, while the first, which keeps its reload, starts
// with a full overlay.
TEST_F(AttackButtonTest, ButtonsStartReadyOrReloadingAsAuthored) {
    setup.skills[2].reload = 0;  // skill_c: no reload at all
    Open();
    EXPECT_TRUE(world->Action("AttackButton").isReloaded);
    EXPECT_EQ(world->Action("AttackButton").ReloadImage->fillAmount, 0.0f);
    EXPECT_FALSE(world->Action("SkillButton1").isReloaded);
    EXPECT_NEAR(world->Action("SkillButton1").ReloadImage->fillAmount, 1.0f, 0.01f);
    EXPECT_TRUE(world->Action("SkillButton3").isReloaded);
}

// The overlay depends on price against mana alone. At 29 only the skill priced 30 is covered, at
// 19 the heal is too, and 19 + 30 = 49 uncovers both. A frame runs after each change, before the
// overlays are read.
TEST_F(AttackButtonTest, NoManaOverlayFollowsTheManaWhateverTheReload) {
    Open();
    Object& healOverlay = *world->GetScene().FindObject("HealButton/NoManaOverlay");
    Object& skillOverlay = *world->GetScene().FindObject("SkillButton2/NoManaOverlay");  // skill_b: 30
    world->Frames(1);
    EXPECT_FALSE(healOverlay.ActiveSelf());
    EXPECT_FALSE(skillOverlay.ActiveSelf());  // reloading, but affordable
    SetMana(29);
    world->Frames(1);
    EXPECT_FALSE(healOverlay.ActiveSelf());
    EXPECT_TRUE(skillOverlay.ActiveSelf());
    SetMana(19);
    world->Frames(1);
    EXPECT_TRUE(healOverlay.ActiveSelf());
    Player().AddManaValue(30);
    world->Frames(1);
    EXPECT_FALSE(healOverlay.ActiveSelf());
    EXPECT_FALSE(skillOverlay.ActiveSelf());
}

}  // namespace
}  // namespace dh::test
