/*
 * Runs battles in simulated time and checks what the opponent does by itself: swings, heals,
 * skills, the stop when the player falls, and the rewards its death writes. The times at which
 * sounds were played serve as the record of its actions. The waits are drawn at random, so the
 * checks use ranges, with a little slack because an action can happen only on a frame. Exact
 * supplies the fixed stats, and a test changes the one or two values it is about before it builds
 * the world.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/support/BattleTestWorld.h"
#include "platform/anim/Animator.h"

namespace dh::test {
namespace {

// A wait ends on the first frame at or after its due time, so a measured gap may run over by up to
// this much.
constexpr double kFrame = 1.0 / 60.0;

// Stats whose results can be worked out by hand. The values are matched to fields by position, so
// a new field in the middle would shift them. The player's 100000 health outlasts the long runs,
// and the opponent's heal price of 1000 is out of reach of its 40 mana, so tests that want heals
// lower it.
BattleSetup Exact() {
    BattleSetup setup;
    setup.player = {100000, 50, 5, 6, 5, 10, 11, 20};
    setup.enemy = {120, 40, 6, 7, 4, 12, 13, 1000};
    return setup;
}

// Gives one gap fewer than there are times: 0.6, 1.3, 2.0 become 0.7, 0.7. Starting at index 1
// makes an empty or single-entry list give no gaps.
std::vector<double> Gaps(const std::vector<double>& times) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

TEST(EnemyControllerTest, StatsScaleWithTheLevelStrength) {
    // The rows fit a tenth more health, mana and mana gain per point of strength, and one more
    // damage per point. At strength 3, 120 * 1.3 = 156, 40 * 1.3 = 52, 6 + 3 = 9, and 4 * 1.3 =
    // 5.2 is cut to 5.
    struct Case {
        int c;
        const char* health;
        const char* mana;
        int hit;
        int manaGain;
    } cases[] = {
        {0, "120 / 120", "40 / 40", 6, 4},  // the template's own values
        {3, "156 / 156", "52 / 52", 9, 5},
        {5, "180 / 180", "60 / 60", 11, 6},
    };
    for (const Case& c : cases) {
        BattleSetup setup = Exact();
        setup.enemyLevel = c.c;
        BattleTestWorld world(setup);
        world.Open();
        EXPECT_EQ(world.TextOf("EnemyHB"), c.health) << "strength " << c.c;
        EXPECT_EQ(world.TextOf("EnemyManaBar"), c.mana);
        // The opponent opens with full mana, and mana stops at its maximum. Spending 20 first
        // leaves room for the whole gain to show.
        world.Enemy().MinusManaValue(20);
        int mana = world.Enemy().PlayerMana;
        int health = world.Player().PlayerHealth;
        // Stops at the first blow that lands, so both differences below belong to a single swing.
        RunUntil(
            world, [&] { return world.Player().PlayerHealth != health; }, 2);
        EXPECT_EQ(health - world.Player().PlayerHealth, c.hit);
        EXPECT_EQ(world.Enemy().PlayerMana - mana, c.manaGain);
    }
}

TEST(EnemyControllerTest, WeaponLoopSwingsEverySixtyToSeventyFiveHundredths) {
    BattleTestWorld world(Exact());
    world.Open();
    world.Advance(30);
    std::vector<double> swings = world.PlayTimes("sfx_attack");
    // At the shortest wait 30 / 0.6 gives 50 swings, and at the longest, a frame late, 30 / 0.767
    // gives 39. The bounds add one on either side.
    ASSERT_GE(swings.size(), 38u);
    ASSERT_LE(swings.size(), 51u);
    EXPECT_GE(swings.front(), 0.6 - 1e-9);
    for (double gap : Gaps(swings)) {
        EXPECT_GE(gap, 0.6 - 1e-9);
        EXPECT_LE(gap, 0.75 + kFrame + 1e-9);
    }
}

TEST(EnemyControllerTest, HealLoopSkipsItsTurnsAtFullHealth) {
    BattleSetup setup = Exact();
    // A price well below the 40 mana, so that full health is the one reason left for not healing.
    setup.enemy.healPrice = 10;
    BattleTestWorld world(setup);
    world.Open();
    world.Advance(50);  // two turns of the heal timer at least
    EXPECT_EQ(world.Played("sfx_heal"), 0);
    EXPECT_EQ(world.Enemy().PlayerHealth, 120);
    EXPECT_EQ(world.Enemy().PlayerMana, 40) << "no mana spent on a heal that gains nothing";
    EXPECT_EQ(world.Enemy().GetObject().Get<Animator>()->GetInteger("heal_index"), 0);
}

TEST(EnemyControllerTest, HealLoopHealsEveryTwentyToTwentyFourSecondsWhileHurt) {
    BattleSetup setup = Exact();
    setup.enemy.healPrice = 10;
    BattleTestWorld world(setup);
    world.Open();
    // Deep enough that four heals of 12 or 13 leave it hurt.
    world.Enemy().GetHit(100);
    RunUntil(
        world, [&] { return world.Played("sfx_heal") == 1; }, 30);
    // The hit of 100 left 20 of 120 health, so what exceeds 20 is the heal itself.
    int healed = world.Enemy().PlayerHealth - 20;
    EXPECT_GE(healed, 12);
    EXPECT_LE(healed, 13);
    // 40 - 10. The run stopped at the heal, before a later swing could bring mana back.
    EXPECT_EQ(world.Enemy().PlayerMana, 30);
    EXPECT_EQ(world.Enemy().GetObject().Get<Animator>()->GetInteger("heal_index"), 1);
    world.Advance(50);
    std::vector<double> heals = world.PlayTimes("sfx_heal");
    // The first heal comes first in the run above, and 50 more seconds hold two further waits of
    // at most 24.
    ASSERT_GE(heals.size(), 3u);
    EXPECT_GE(heals[0], 20 - 1e-9);
    EXPECT_LE(heals[0], 24 + kFrame);
    for (double gap : Gaps(heals)) {
        EXPECT_GE(gap, 20 - kFrame);
        EXPECT_LE(gap, 24 + kFrame);
    }
}

TEST(EnemyControllerTest, SkillChainWaitsThreeQuartersOfTheDrawnReload) {
    BattleSetup setup = Exact();
    // Plain prices and 10000 mana keep the three skills affordable throughout, so the waits alone
    // set the pace.
    setup.enemySkillPriceExtra = 0;
    setup.enemy.mana = 10000;
    BattleTestWorld world(setup);
    world.Open();
    ASSERT_EQ(world.Enemy().SkillsObjects.size(), 3u);
    world.Advance(40);
    std::vector<double> casts = world.PlayTimes("sfx_skill");
    // The longest wait is 0.75 * 6 = 4.5 seconds, and 40 seconds hold at least eight of those.
    ASSERT_GE(casts.size(), 8u);
    // Three quarters of the reloads 4, 6 and 3: waits of 3, 4.5 and 2.25 seconds. Which skill
    // comes next is a draw, so a gap may match any one of them.
    const double waits[] = {0.75 * 4, 0.75 * 6, 0.75 * 3};
    auto isAWait = [&](double gap) {
        return std::any_of(std::begin(waits), std::end(waits),
                           [&](double w) { return gap >= w - 1e-9 && gap <= w + kFrame + 1e-9; });
    };
    EXPECT_TRUE(isAWait(casts.front())) << casts.front();
    for (double gap : Gaps(casts))
        EXPECT_TRUE(isAWait(gap)) << gap;
}

TEST(EnemyControllerTest, SkillChainKeepsWaitingWhileNothingIsAffordable) {
    BattleSetup setup = Exact();
    setup.enemy.mana = 5;
    // Swings normally bring mana. Without this the 5 would soon reach the cheapest price of 10.
    setup.enemy.addMana = 0;
    setup.enemySkillPriceExtra = 0;  // prices 10, 15 and 30 against 5 mana
    BattleTestWorld world(setup);
    world.Open();
    world.Advance(30);
    EXPECT_EQ(world.Played("sfx_skill"), 0);
    EXPECT_EQ(world.Enemy().PlayerMana, 5);
    // Zero here would mean that the opponent had given up instead of waiting on.
    EXPECT_GT(world.Enemy().RunningSequences(), 0);
}

// Nothing of the opponent's acts behind the outcome window: no swing, no heal, no skill, not
// even those whose wait was already running when the player fell.
TEST(EnemyControllerTest, NothingActsOnceThePlayerIsDead) {
    BattleSetup setup = Exact();
    setup.enemySkillPriceExtra = 0;
    setup.enemy.healPrice = 10;
    BattleTestWorld world(setup);
    world.Open();
    // Long enough for the loops to begin their waits and too short for the first swing, due at 0.6
    // seconds at the earliest.
    world.Advance(0.1);
    // Mana below the maximum lets a forbidden gain show up in the comparison at the end.
    world.Enemy().MinusManaValue(20);
    world.Enemy().GetHit(50);  // hurt, so that its heal timer would heal
    world.Player().GetHit(100000);
    world.Frames(1);
    ASSERT_EQ(world.CountObjects("HitParticles"), 10);
    // Read after the player's fall, so that a later change can come only from something that
    // should have stopped.
    const int health = world.Enemy().PlayerHealth, mana = world.Enemy().PlayerMana;
    world.Advance(1.0);  // past the swing that was waiting: no sound, no hit effect on the fallen
    EXPECT_EQ(world.Played("sfx_attack"), 0);
    EXPECT_EQ(world.CountObjects("HitParticles"), 10);
    world.Advance(24.5);  // past every wait of the heal and the skills
    EXPECT_EQ(world.Played("sfx_attack"), 0);
    EXPECT_EQ(world.Played("sfx_heal"), 0);
    EXPECT_EQ(world.Played("sfx_skill"), 0);
    EXPECT_EQ(world.Enemy().PlayerHealth, health);
    EXPECT_EQ(world.Enemy().PlayerMana, mana);
    EXPECT_EQ(world.Player().PlayerHealth, 0);
    // The loops have ended; they are not merely skipping their turns.
    EXPECT_EQ(world.Enemy().RunningSequences(), 0);
}

// Records every integer write, so that the order of the death's writes can be checked.
class RecordingStore : public MemoryPreferenceStore {
public:
    // Notes the key and then stores the value as usual, so that ReadInt still works. Values are
    // not recorded, and a repeated key appears once per write.
    void WriteInt(std::string_view key, int value) override {
        writes.emplace_back(key);
        MemoryPreferenceStore::WriteInt(key, value);
    }
    std::vector<std::string> writes;
};

TEST(EnemyControllerTest, DeathGivesACardThenTheFullAwardToThePlayersCharacter) {
    // The award is a draw, so several seeds are tried; the order of the writes must hold for each
    // of them.
    for (int seed = 1; seed <= 12; ++seed) {
        BattleTestWorld world(Exact());
        RecordingStore store;
        store.WriteInt("_soundsIsOn", 1);
        store.WriteInt("foe_player", 2);
        store.writes.clear();
        // Put in place before Open, so that the battle's start already reads the sound setting and
        // the two cards from this store.
        world.rt.SetPrefs(&store);
        world.rt.Rng().Seed(seed);
        world.Open();
        // Leaves 1 health. The killing blow is then a separate hit whose writes can be looked at
        // alone.
        world.Enemy().GetHit(119);
        store.writes.clear();  // what the scene's start wrote
        world.Enemy().GetHit(1);
        EXPECT_EQ(world.Enemy().PlayerHealth, 0);
        EXPECT_EQ(world.TextOf("EnemyHB"), "0 / 120");
        EXPECT_EQ(store.ReadInt("foe_player"), 3);
        int award = store.ReadInt("hero_player_xp");
        EXPECT_GE(award, 8);
        EXPECT_LE(award, 11);
        // The card and then the award; after them only the battle's record and the outcome
        // windows' counts.
        ASSERT_GE(store.writes.size(), 2u);
        EXPECT_EQ(store.writes[0], "foe_player");
        EXPECT_EQ(store.writes[1], "hero_player_xp");
        for (std::size_t i = 2; i < store.writes.size(); ++i) {
            const std::string& key = store.writes[i];
            EXPECT_TRUE(key == "_allBattlesCount" || key == "_winBattlesCount" || key == "_caseCount" ||
                        key == "_battleRecordFirst" || key == "_battleRecordNext")
                << key;
        }
        EXPECT_TRUE(world.Enemy().GetObject().Get<Animator>()->IsTriggerSet("death"));
        EXPECT_FALSE(world.Enemy().EnemyBodyAnimator->Enabled());
        EXPECT_EQ(world.Played("sfx_lasthit"), 1);
        world.Frames(1);
        EXPECT_EQ(world.CountObjects("HitParticles"), 10);
    }
}

TEST(EnemyControllerTest, ANewLevelFromTheAwardIsStoredAtOnce) {
    BattleTestWorld world(Exact());
    // 45 plus an award of 8 to 11 makes 53 to 56. A level takes 50 of that, which leaves the 3 to
    // 6 expected below.
    world.prefs.WriteInt("hero_player_xp", 45);
    world.Open();
    // Far more than the 120 health. The store is read straight after it with no frame in between,
    // so the level must be written within the hit.
    world.Enemy().GetHit(500);
    EXPECT_EQ(world.prefs.ReadInt("hero_player_lvl"), 1);
    EXPECT_GE(world.prefs.ReadInt("hero_player_xp"), 3);
    EXPECT_LE(world.prefs.ReadInt("hero_player_xp"), 6);
}

}  // namespace
}  // namespace dh::test
