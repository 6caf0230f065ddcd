/*
 * Checks which parts of a battle's setup the recorder's content version depends on. A helper opens
 * a battle from a changed setup and returns the version found in its record; the test compares
 * this with the version of an untouched setup. Nothing is played: the version can be read as soon
 * as the battle is open.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/battle/BattleRecorder.h"
#include "game/support/BattleTestWorld.h"
#include "platform/core/Scene.h"

namespace dh::test {
namespace {

// The change is applied before the world is built, since the world takes the setup when it is
// made. A scene without a recorder gives an empty string, which the length check on the base
// version catches.
std::string VersionWith(const std::function<void(BattleSetup&)>& change) {
    BattleSetup setup;
    change(setup);
    BattleTestWorld world(setup);
    world.Open();
    BattleRecorder* recorder = world.rt.Scenes().ActiveScene()->Find<BattleRecorder>(true);
    return recorder ? recorder->Record().contentVersion : "";
}

// The content version names what decides a battle and nothing else: a record made with other
// stats or skills is told apart, one made where only the show differs is not.
TEST(BattleRecorderTest, TheContentVersionFollowsWhatDecidesABattle) {
    const std::string base = VersionWith([](BattleSetup&) {});
    ASSERT_EQ(base.size(), 16u);
    // Two equal setups must agree first; if the version varied from run to run, the differences
    // expected below would prove nothing.
    EXPECT_EQ(VersionWith([](BattleSetup&) {}), base) << "the same content";
    struct Case {
        const char* change;
        void (*apply)(BattleSetup&);
        bool decides;
    } cases[] = {
        {"an opponent's health", [](BattleSetup& s) { s.enemy.health += 1; }, true},
        {"the player's heal price", [](BattleSetup& s) { s.player.healPrice += 1; }, true},
        {"a skill's damage", [](BattleSetup& s) { s.skills[1].damageMax += 1; }, true},
        {"when a skill hits", [](BattleSetup& s) { s.skills[0].waitToHit += 0.05f; }, true},
        {"a skill's reload", [](BattleSetup& s) { s.skills[2].reload += 1; }, true},
        {"the attack's reload", [](BattleSetup& s) { s.attackReload += 0.1f; }, true},
        {"the player's skills", [](BattleSetup& s) { s.playerSkills.pop_back(); }, true},
        {"how long a skill shakes the camera", [](BattleSetup& s) { s.skills[0].shake += 0.5f; }, false},
        {"when a skill's effect shows", [](BattleSetup& s) { s.skills[0].waitToPlay += 0.1f; }, false},
        {"a skill's particles", [](BattleSetup& s) { s.skills[0].particles = false; }, false},
        {"the sound switch", [](BattleSetup& s) { s.soundsOn = false; }, false},
    };
    // Every case starts from a default setup, so one change at a time is compared with the base.
    for (const Case& c : cases) {
        std::string version = VersionWith([&](BattleSetup& s) { c.apply(s); });
        if (c.decides)
            EXPECT_NE(version, base) << c.change;
        else
            EXPECT_EQ(version, base) << c.change;
    }
}

}  // namespace
}  // namespace dh::test
