/*
 * Plays short battles in a simulated world and checks the player's side: level scaling, attack
 * timing, hit sounds, mana limits, healing and death. A test writes any saved values first, then
 * opens the world so that the fighters start from them, and acts through buttons or direct calls
 * while stepping time by frames or seconds. Results are read from the fighters, their bars, the
 * animators, the sound history and the saved preferences. Both fighters keep their own health in a
 * field called PlayerHealth, so world.Enemy().PlayerHealth is the opponent's.
 */
#include <gtest/gtest.h>

#include "game/battle/AttackButton.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/CameraShake.h"
#include "game/support/BattleTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"

namespace dh::test {
namespace {

// Fighters whose weapon and heal amounts have one possible value, so that every hit is known.
BattleSetup Exact() {
    // The upper bound of a range is exclusive, so a weapon of 5 to 6 draws 5. Level 1 adds 1 to
    // it, which makes the player's hit 6 in the tests below.
    BattleSetup setup;
    setup.player = {100, 50, 5, 6, 5, 10, 11, 20};
    setup.enemy = {120, 40, 6, 7, 4, 12, 13, 1000};
    return setup;
}

// Level index n adds n tenths to health and mana, and n + 1 to the weapon. For index 2 that is 100
// + 20 = 120, 50 + 10 = 60 and 5 + 3 = 8.
TEST(PlayerControllerTest, StatsScaleWithTheSavedLevel) {
    struct Case {
        int levelIndex;
        const char* health;
        const char* mana;
        int hit;
    } cases[] = {
        // Level 1: everything as authored but the weapon, which always gains the shown level.
        {0, "100 / 100", "50 / 50", 6},
        {2, "120 / 120", "60 / 60", 8},
        {5, "150 / 150", "75 / 75", 11},
    };
    for (const Case& c : cases) {
        BattleTestWorld world(Exact());
        // The level has to be saved before Open, because the stats are already scaled when the
        // scene is up.
        world.prefs.WriteInt("hero_player_lvl", c.levelIndex);
        world.Open();
        EXPECT_EQ(world.TextOf("PlayerHB"), c.health) << "level index " << c.levelIndex;
        EXPECT_EQ(world.TextOf("PlayerManaBar"), c.mana);
        int before = world.Enemy().PlayerHealth;
        world.Player().Attack();
        world.Advance(0.25);
        EXPECT_EQ(before - world.Enemy().PlayerHealth, c.hit);
    }
}

// Scaling must change the fighter in the scene and not the template, or the bonus would leak into
// whatever is made from the template next. Index 4 gives the fighter 100 + 40 = 140.
TEST(PlayerControllerTest, TheTemplateKeepsItsAuthoredValues) {
    BattleTestWorld world(Exact());
    world.prefs.WriteInt("hero_player_lvl", 4);
    world.Open();
    const PlayerController& authored = *world.rt.Templates().Find("hero_player")->Get<PlayerController>();
    EXPECT_EQ(authored.PlayerHealth, 100);
    EXPECT_EQ(authored.BaseWeaponDamageMin, 5);
    EXPECT_EQ(world.Player().PlayerHealth, 140);
}

TEST(PlayerControllerTest, WeaponAttackTimeline) {
    BattleTestWorld world(Exact());
    world.Open();
    // Makes room below the maximum: 50 - 20 = 30, and the attack's gain of 5 then shows as 35. At
    // full mana the cap would hide the gain.
    world.Player().MinusManaValue(20);
    ASSERT_TRUE(world.Press("AttackButton"));
    Animator& actions = *world.Player().GetObject().Get<Animator>();
    Animator& enemyBody = *world.Enemy().EnemyBodyAnimator;
    // At once: the animation, the mana gain and the sound.
    EXPECT_EQ(actions.GetInteger("attack_index"), 1);
    EXPECT_EQ(world.Player().PlayerMana, 35);
    EXPECT_EQ(world.TextOf("PlayerManaBar"), "35 / 50");
    EXPECT_EQ(world.Played("sfx_attack"), 1);
    // 13 frames are 0.2167 s: nothing has landed yet.
    world.Frames(13);
    EXPECT_EQ(world.Enemy().PlayerHealth, 120);
    EXPECT_FALSE(enemyBody.IsTriggerSet("fast_hit"));
    EXPECT_EQ(world.Shake().shakeDuration, 0.0f);
    // The 14th frame reaches 0.225 s: shake, flinch, hit effect and damage together.
    world.Frames(1);
    EXPECT_EQ(world.Enemy().PlayerHealth, 120 - 6);
    EXPECT_EQ(world.TextOf("EnemyHB"), "114 / 120");
    EXPECT_TRUE(enemyBody.IsTriggerSet("fast_hit"));
    EXPECT_EQ(world.CountObjects("HitParticles"), 1);
    EXPECT_GT(world.Shake().shakeDuration, 0.08f);
    // The button's own wait returns the parameters to rest at 0.5 s.
    world.Frames(15);  // 0.483 s
    EXPECT_EQ(actions.GetInteger("attack_index"), 1);
    world.Frames(1);  // 0.5 s
    EXPECT_EQ(actions.GetInteger("attack_index"), 0);
}

TEST(PlayerControllerTest, HitParticlesAppearAtTheBodyInFrontAndGoAfterTwoSeconds) {
    BattleTestWorld world(Exact());
    world.Open();
    world.Enemy().StopAllSequences();  // its weapon would add effects of its own
    world.Player().SpawnHitParticle();
    world.Frames(1);
    Object* particles = world.GetScene().FindObject("HitParticles");
    ASSERT_NE(particles, nullptr);
    Vec3 body = world.Player().Body->WorldPosition();
    EXPECT_EQ(particles->localPosition, Vec3(body.x, body.y, 90));
    // Together with the frame already run this is about 1.97 s, just inside the two seconds; the
    // next 0.1 s crosses them.
    world.Advance(1.95);
    EXPECT_EQ(world.CountObjects("HitParticles"), 1);
    world.Advance(0.1);
    EXPECT_EQ(world.CountObjects("HitParticles"), 0);
}

// The sound count is a running total over both fighters, so the opponent's 14 must leave it at 1
// and its 15 must raise it to 2.
TEST(PlayerControllerTest, HeavyHitSoundFromFifteenOn) {
    BattleTestWorld world(Exact());
    world.Open();
    world.Player().GetHit(14);
    EXPECT_EQ(world.Played("sfx_heavy"), 0);
    world.Player().GetHit(15);
    EXPECT_EQ(world.Played("sfx_heavy"), 1);
    EXPECT_EQ(world.Player().PlayerHealth, 100 - 14 - 15);
    world.Enemy().GetHit(14);
    EXPECT_EQ(world.Played("sfx_heavy"), 1);
    world.Enemy().GetHit(15);
    EXPECT_EQ(world.Played("sfx_heavy"), 2);
}

// Mana starts full at 50, so adding 5 has no effect, and taking 80 stops at 0 instead of reaching
// -30.
TEST(PlayerControllerTest, ManaStaysBetweenZeroAndItsMaximum) {
    BattleTestWorld world(Exact());
    world.Open();
    world.Player().AddManaValue(5);
    EXPECT_EQ(world.Player().PlayerMana, 50);
    world.Player().MinusManaValue(80);
    EXPECT_EQ(world.Player().PlayerMana, 0);
    EXPECT_EQ(world.TextOf("PlayerManaBar"), "0 / 50");
}

TEST(PlayerControllerTest, DyingIsALossThatStillRewardsItsOwnCharacter) {
    // The award is drawn at random, so several seeds are tried; either amount passes, and no seed
    // is required to give a particular one.
    for (int seed = 1; seed <= 12; ++seed) {
        BattleTestWorld world(Exact());
        world.rt.Rng().Seed(seed);
        world.Open();
        world.Player().GetHit(100);  // exactly to 0
        EXPECT_EQ(world.Player().PlayerHealth, 0);
        EXPECT_EQ(world.TextOf("PlayerHB"), "0 / 100");
        EXPECT_FLOAT_EQ(world.ImageOn("PlayerHB").fillAmount, 0.0f);
        int award = world.prefs.ReadInt("hero_player_xp");
        EXPECT_TRUE(award == 2 || award == 3) << award;
        EXPECT_EQ(world.prefs.ReadInt("foe_player"), 0);  // the opponent gains no card
        EXPECT_TRUE(world.Player().GetObject().Get<Animator>()->IsTriggerSet("death"));
        EXPECT_FALSE(world.Player().BodyAnimator->Enabled());
        EXPECT_EQ(world.Played("sfx_lasthit"), 1);
        world.Frames(1);
        EXPECT_EQ(world.CountObjects("HitParticles"), 10);
    }
}

TEST(PlayerControllerTest, HitsAfterEitherDeathChangeNothing) {
    BattleTestWorld world(Exact());
    world.Open();
    world.Enemy().GetHit(500);
    int health = world.Player().PlayerHealth;
    // Counted after the fatal hit, so that the sounds of the death itself are not mistaken for
    // sounds of the later hits.
    std::size_t sounds = world.audio.History().size();
    world.Player().GetHit(30);
    world.Enemy().GetHit(30);
    EXPECT_EQ(world.Player().PlayerHealth, health);
    EXPECT_EQ(world.Enemy().PlayerHealth, 0);
    EXPECT_EQ(world.audio.History().size(), sounds);
    // One card was gained by the win; a second hit on the dead opponent must not pay out again.
    EXPECT_EQ(world.prefs.ReadInt("foe_player"), 1);
}

// The heal is not refused at full health: mana drops from 50 to 30, while health stays capped at
// 100 instead of rising to 110.
TEST(PlayerControllerTest, HealAtFullHealthSpendsTheManaAndGainsNothing) {
    BattleTestWorld world(Exact());
    world.Open();
    ASSERT_TRUE(world.Press("HealButton"));
    EXPECT_EQ(world.Player().PlayerHealth, 100);
    EXPECT_EQ(world.Player().PlayerMana, 30);
    EXPECT_EQ(world.Played("sfx_heal"), 1);
    EXPECT_EQ(world.Player().GetObject().Get<Animator>()->GetInteger("heal_index"), 1);
}

}  // namespace
}  // namespace dh::test
