/*
 * Checks how skills reach the battle and what they do there. The first tests look at how the
 * player's buttons and the opponent's skill objects are filled when the world opens; the later
 * ones start single skills and follow shake, animation, particles and damage through time. The
 * side passed to PlayThatSkill decides who is hit and which way the skill faces. Skill tests
 * silence the opponent's own sequences, because its attacks would disturb the health and effects
 * being measured.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/battle/AttackButton.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillPlayer.h"
#include "game/battle/SkillsManager.h"
#include "game/common/CameraShake.h"
#include "game/common/SkillData.h"
#include "game/support/BattleTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"

namespace dh::test {
namespace {

// Collects the skill keys in button order; the button names count from 1.
std::vector<std::string> ButtonSkills(BattleTestWorld& world) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 3; ++i)
        keys.push_back(world.Action("SkillButton" + std::to_string(i)).SkillKeyCode);
    return keys;
}

// The manager's objects decide the order, so c, a, b still fills the buttons as a, b, c. A key
// listed twice takes two buttons, and a key the manager does not have, such as skill_zzz, takes
// none, which leaves room for the three known ones.
TEST(SkillsFillerTest, ButtonsFollowTheManagersOrderAndRepeatDuplicates) {
    struct Case {
        std::vector<std::string> characterSkills;
        std::vector<std::string> buttons;
    } cases[] = {
        {{"skill_c", "skill_a", "skill_b"}, {"skill_a", "skill_b", "skill_c"}},
        {{"skill_b", "skill_b", "skill_c"}, {"skill_b", "skill_b", "skill_c"}},
        {{"skill_zzz", "skill_c", "skill_b", "skill_a"}, {"skill_a", "skill_b", "skill_c"}},
    };
    for (const Case& c : cases) {
        BattleSetup setup;
        setup.playerSkills = c.characterSkills;
        BattleTestWorld world(setup);
        world.Open();
        EXPECT_EQ(ButtonSkills(world), c.buttons);
    }
}

TEST(SkillsFillerTest, FillsReloadPriceAndIconBeforeTheButtonsStart) {
    BattleTestWorld world;
    world.Open();
    AttackButton& second = world.Action("SkillButton2");
    EXPECT_EQ(second.ButtonReloadTime, 6.0f);
    EXPECT_EQ(second.SkillManaPrice, 30);
    EXPECT_EQ(world.ImageOn("SkillButton2").sprite, world.rt.Pictures().Get("skill_b"));
    // The countdown began with the filled reload: after 3 s skill_c's button (3 s) is ready and
    // skill_b's (6 s) is half-way.
    world.Advance(3.02);
    EXPECT_TRUE(world.Action("SkillButton3").isReloaded);
    EXPECT_FALSE(second.isReloaded);
    // 3.02 s of 6 s is about 0.503, within the tolerance of 0.01.
    EXPECT_NEAR(second.ReloadImage->fillAmount, 0.5f, 0.01f);
}

// Two skills are added to the default ones to make five, so a draw of three leaves two out and the
// choice can vary. Comparing the object count with the size of the set shows that no skill was
// drawn twice.
TEST(EnemySkillsFillerTest, DrawsThreeDifferentSkillsFromTheWholeCatalogue) {
    std::map<std::string, int> drawn;
    for (int seed = 1; seed <= 60; ++seed) {
        BattleSetup setup;
        for (const char* key : {"skill_d", "skill_e"})
            setup.skills.push_back({key});
        BattleTestWorld world(setup);
        world.rt.Rng().Seed(seed);
        world.Open();
        std::set<std::string> keys;
        for (Object* o : world.Enemy().SkillsObjects)
            keys.insert(o->Get<SkillPlayer>()->SkillKeyCode);
        EXPECT_EQ(world.Enemy().SkillsObjects.size(), 3u);
        EXPECT_EQ(keys.size(), 3u);
        for (const std::string& key : keys)
            ++drawn[key];
    }
    ASSERT_EQ(drawn.size(), 5u);
    // 60 battles with 3 draws each make 180 draws, or 36 for each of 5 skills. The bound of 15 is
    // loose enough for uneven luck but still catches a skill that is rarely chosen.
    for (const auto& [key, times] : drawn)
        EXPECT_GT(times, 15) << key;  // 36 expected
}

// Tests edit setup first and then call Open, since the world is built from it there; later edits
// would come too late for that world.
struct SkillPlayerTest : ::testing::Test {
    BattleSetup setup;
    std::unique_ptr<BattleTestWorld> world;
    void Open() {
        // Destroys the previous world before the next one is constructed. The assignment alone
        // would build the new world while the old one still existed.
        world.reset();
        world = std::make_unique<BattleTestWorld>(setup);
        world->Open();
        // Has to follow Open, because the opponent's sequences are running once the battle has
        // begun.
        world->Enemy().StopAllSequences();
    }
};

// The frame counts stop one frame before and then exactly on each step: 12 frames are 0.2 s, 24
// are 0.4 s and 30 are 0.5 s.
TEST_F(SkillPlayerTest, PlayersSkillTimelineOnTheOpponent) {
    Open();
    SkillPlayer& skill = world->PlayerSkill("skill_a");  // play 0.2, particles 0.4, hit 0.5
    Animator& animator = *skill.GetObject().Get<Animator>();
    skill.PlayThatSkill("player");
    EXPECT_EQ(skill.GetObject().localScale, Vec3(1, 1, 0));
    world->Frames(11);  // 0.183 s
    EXPECT_FALSE(animator.IsTriggerSet("skill_a"));
    EXPECT_EQ(world->Shake().shakeDuration, 0.0f);
    world->Frames(1);  // 0.2 s
    EXPECT_TRUE(animator.IsTriggerSet("skill_a"));
    // The tolerance of 0.02 is slightly more than one frame of 0.0167 s, so a shake that has
    // already counted down by a frame still passes.
    EXPECT_NEAR(world->Shake().shakeDuration, 0.3f, 0.02f);
    world->Frames(11);  // 0.383 s
    EXPECT_EQ(world->CountObjects("skill_a_fx"), 0);
    world->Frames(1);  // 0.4 s
    Object* particles = world->GetScene().FindObject("skill_a_fx");
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->localPosition, Vec3(2, 1, 0));
    world->Frames(5);  // 0.483 s
    EXPECT_EQ(world->Enemy().PlayerHealth, 100);
    world->Frames(1);  // 0.5 s
    EXPECT_EQ(world->Enemy().PlayerHealth, 90);
    EXPECT_TRUE(world->Enemy().EnemyBodyAnimator->IsTriggerSet("hit"));
    EXPECT_EQ(world->CountObjects("HitParticles"), 1);
    world->Advance(4.85);  // 5.35 s: the particles of 0.4 s are still there
    EXPECT_EQ(world->CountObjects("skill_a_fx"), 1);
    // The particles appeared at 0.4 s and last about 5 s, so they go near 5.4 s; this step ends at
    // 5.45 s.
    world->Advance(0.1);
    EXPECT_EQ(world->CountObjects("skill_a_fx"), 0);
}

// Mirroring flips x in both the object's scale and the particles' position, from 2 to -2. The
// damage and the flinch match the player's version, but the hit effect belongs to the opponent's
// body alone.
TEST_F(SkillPlayerTest, OpponentsSkillIsMirroredAndLeavesNoHitEffectOnThePlayer) {
    Open();
    SkillPlayer& skill = world->EnemySkill("skill_a");
    skill.PlayThatSkill("enemy");
    EXPECT_EQ(skill.GetObject().localScale, Vec3(-1, 1, 0));
    world->Advance(0.52);
    Object* particles = world->GetScene().FindObject("skill_a_fx");
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->localPosition, Vec3(-2, 1, 0));
    EXPECT_EQ(world->Player().PlayerHealth, 90);
    EXPECT_TRUE(world->Player().BodyAnimator->IsTriggerSet("hit"));
    EXPECT_EQ(world->CountObjects("HitParticles"), 0);
}

// A side that is neither player nor enemy falls through without a target. The particles then stay
// at (2, 1, 5), where a known side would have set z to 0.
TEST_F(SkillPlayerTest, AnUnknownSideOnlyAnimates) {
    Open();
    SkillPlayer& skill = world->PlayerSkill("skill_a");
    // An unusual scale, so that any write to it by the skill would be noticed.
    skill.GetObject().localScale = {2, 2, 2};
    skill.PlayThatSkill("nobody");
    world->Advance(0.6);
    EXPECT_EQ(skill.GetObject().localScale, Vec3(2, 2, 2));
    EXPECT_TRUE(skill.GetObject().Get<Animator>()->IsTriggerSet("skill_a"));
    EXPECT_EQ(world->GetScene().FindObject("skill_a_fx")->localPosition, Vec3(2, 1, 5));
    EXPECT_EQ(world->Enemy().PlayerHealth, 100);
    EXPECT_EQ(world->Player().PlayerHealth, 100);
}

// Damage is drawn once for the skill object and not once per use. The range is 10 to 39, so three
// uses take at most 117 and the opponent's 1000 health cannot run out and stop the hits.
TEST_F(SkillPlayerTest, EveryUseOfOneObjectDealsTheSameDrawnDamage) {
    setup.skills[0].damageMin = 10;
    setup.skills[0].damageMax = 40;
    setup.enemy.health = 1000;
    Open();
    std::set<int> perBattle;
    SkillPlayer& skill = world->PlayerSkill("skill_a");
    int first = 0;
    for (int use = 0; use < 3; ++use) {
        int before = world->Enemy().PlayerHealth;
        skill.PlayThatSkill("player");
        // Runs past the hit at 0.5 s, so one use has landed before the next health reading.
        world->Advance(0.55);
        int dealt = before - world->Enemy().PlayerHealth;
        if (use == 0)
            first = dealt;
        EXPECT_EQ(dealt, first);
        EXPECT_GE(dealt, 10);
        EXPECT_LT(dealt, 40);
    }
}

TEST_F(SkillPlayerTest, SkillWithoutParticlesStillShakesAnimatesAndHits) {
    Open();
    SkillPlayer& skill = world->PlayerSkill("skill_b");  // no particles, 20 damage at 0.6 s
    std::size_t objects = world->GetScene().ObjectCount();
    skill.PlayThatSkill("player");
    world->Advance(0.15);
    EXPECT_TRUE(skill.GetObject().Get<Animator>()->IsTriggerSet("skill_b"));
    EXPECT_GT(world->Shake().shakeDuration, 0.0f);
    world->Advance(0.47);
    EXPECT_EQ(world->Enemy().PlayerHealth, 80);
    // 20 damage is above the heavy-hit limit of 15, so a skill's hit goes through the same sound
    // rule as a weapon's.
    EXPECT_EQ(world->Played("sfx_heavy"), 1);
    EXPECT_EQ(world->GetScene().ObjectCount(), objects + 1);  // only the opponent's hit effect
}

TEST_F(SkillPlayerTest, ManagerPlaysTheFirstMatchingObjectOnly) {
    Open();
    SkillsManager& manager = *world->GetScene().FindObject("PlayerSM")->Get<SkillsManager>();
    // A key without a matching object is ignored, and the full second leaves time for a wrongly
    // started skill to show its damage.
    manager.SpawnSkill("skill_missing", "player");
    world->Advance(1);
    EXPECT_EQ(world->Enemy().PlayerHealth, 100);
    manager.SpawnSkill("skill_c", "player");  // 7 damage at 0.3 s
    world->Advance(0.35);
    EXPECT_EQ(world->Enemy().PlayerHealth, 93);
}

// The lookup compares the whole name with regard to case and returns null when nothing fits, so
// callers must expect a null picture.
TEST(SkillDataTest, FindsIconsByTheirNameOnly) {
    Picture fire, ice;
    fire.name = "skill_fireball";
    ice.name = "skill_icespike";
    SkillData data;
    data.AllSkillIcons = {&fire, &ice};
    EXPECT_EQ(data.GetSkillSpriteByKeyCode("skill_icespike"), &ice);
    EXPECT_EQ(data.GetSkillSpriteByKeyCode("Skill_icespike"), nullptr);
    EXPECT_EQ(data.GetSkillSpriteByKeyCode("skill_meteor"), nullptr);
}

}  // namespace
}  // namespace dh::test
