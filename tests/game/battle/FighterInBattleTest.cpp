/*
 * Puts the player's fighter and the opponent through the same healing and dying cases. OnSide
 * hands the chosen controller to a generic lambda, so one body of checks serves both classes. The
 * opponent's sequences are stopped right after the scene opens; from then on health and mana
 * change only through the calls in the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/support/BattleTestWorld.h"

namespace dh::test {
namespace {

// Both fighters heal and fall by the same rules; each case runs on either side.
struct Side {
    // Besides its label for failure messages, a side carries the names of its two bars, because
    // the texts are looked up by object name.
    const char* name;
    const char* manaBar;
    const char* healthBar;
    bool player;
};
constexpr Side kSides[] = {{"player", "PlayerManaBar", "PlayerHB", true},
                           {"opponent", "EnemyManaBar", "EnemyHB", false}};

BattleSetup HealingSetup() {
    BattleSetup setup;
    setup.player.healPrice = 20;
    setup.enemy.healPrice = 20;
    return setup;
}

// The controllers are separate types and f is compiled for both, so a member it uses must exist
// under the same name in each.
template <class F>
void OnSide(BattleTestWorld& world, const Side& side, F&& f) {
    if (side.player)
        f(world.Player());
    else
        f(world.Enemy());
}

TEST(FighterInBattleTest, BothSidesHealOnlyWhenAliveHurtAndAbleToPay) {
    using Refusal = HealRefusal;
    // The price is 20, so 19, 20 and 21 mana try both sides of the limit. A hit of 0 leaves full
    // health, a hit of 1 is already enough to heal, and a hit of 100 kills and is reported as the
    // battle being over, not as a lack of mana.
    struct Case {
        int mana;
        int hit;
        Refusal refused;
        int manaAfter;
    } cases[] = {{19, 50, Refusal::NotEnoughMana, 19}, {20, 50, Refusal::None, 0},
                 {21, 50, Refusal::None, 1},           {50, 0, Refusal::FullHealth, 50},
                 {50, 1, Refusal::None, 30},           {50, 100, Refusal::BattleOver, 50}};
    for (const Side& side : kSides) {
        for (const Case& c : cases) {
            BattleTestWorld world(HealingSetup());
            world.Open();
            world.Enemy().StopAllSequences();
            OnSide(world, side, [&](auto& fighter) {
                fighter.GetHit(c.hit);
                // Takes away the difference to reach the wanted mana: 50 - 19 = 31 is spent for
                // the first row and nothing for the rows with 50.
                fighter.MinusManaValue(fighter.PlayerMana - c.mana);
                int before = fighter.PlayerHealth;
                // Both questions are put before Heal, because a heal changes their answers: at 20
                // mana it pays and leaves 0.
                EXPECT_EQ(fighter.HealRefused(), c.refused)
                    << side.name << " mana " << c.mana << " hit " << c.hit;
                const bool heals = c.refused == Refusal::None;
                EXPECT_EQ(fighter.CanHeal(), heals);
                EXPECT_EQ(fighter.Heal(), heals);
                EXPECT_EQ(fighter.PlayerMana, c.manaAfter);
                EXPECT_EQ(fighter.PlayerHealth > before, heals);
                // After a hit of 1 the fighter stands at 99, so the heal has to be cut at the
                // maximum.
                EXPECT_LE(fighter.PlayerHealth, 100);
            });
            EXPECT_EQ(world.Played("sfx_heal"), c.refused == Refusal::None ? 1 : 0) << side.name;
            EXPECT_EQ(world.TextOf(side.manaBar), std::to_string(c.manaAfter) + " / 50") << side.name;
        }
    }
}

// A fighter dies once: the killing hit empties its bar and ends the battle, and every hit after
// that, on either side, changes nothing.
TEST(FighterInBattleTest, BothSidesDieOnceAndIgnoreLaterHits) {
    for (const Side& side : kSides) {
        BattleTestWorld world;
        world.Open();
        world.Enemy().StopAllSequences();
        // 30 more than the health, so the bar must stop at 0 instead of showing -30.
        OnSide(world, side, [&](auto& fighter) { fighter.GetHit(130); });
        EXPECT_EQ(world.TextOf(side.healthBar), "0 / 100") << side.name;
        EXPECT_EQ(world.Played("sfx_lasthit"), 1) << side.name;
        // Both sides are hit once more. The survivor too keeps its 100, since the battle has ended
        // for both.
        world.Player().GetHit(5);
        world.Enemy().GetHit(5);
        EXPECT_EQ(world.Played("sfx_lasthit"), 1) << side.name;
        EXPECT_EQ(world.Player().PlayerHealth, side.player ? 0 : 100) << side.name;
        EXPECT_EQ(world.Enemy().PlayerHealth, side.player ? 100 : 0) << side.name;
    }
}

}  // namespace
}  // namespace dh::test
