/*
 * Opens the game's real battle scene with its shipped content, but with preferences kept in memory
 * and audio that makes no sound, and checks it from the outside. The first tests look at names,
 * layout, skills, sounds and music. Later ones press buttons and keys and step the runtime by
 * sixtieths of a second through the countdown, hits, pause, guide and outcome. The balance test
 * plays many seeded battles and compares win rates with set limits. Since the buttons refuse
 * presses during the countdown, tests that act in battle wait for it to end first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>
#include <set>

#include "game/battle/AttackButton.h"
#include "game/battle/BattleCountdown.h"
#include "game/battle/BattleGuide.h"
#include "game/battle/BattlePause.h"
#include "game/battle/DamageNumbers.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillPlayer.h"
#include "game/battle/SkillsManager.h"
#include "game/common/SoundManager.h"
#include "game/flow/MusicManager.h"
#include "game/support/BattleSensiblePlayer.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/world/SpriteRenderer.h"
#include "scenes/content/GameContent.h"
#include "scenes/simulation/BattleSimulation.h"

namespace dh::test {
namespace {

// The runtime is handed pointers to the three members above it. Members are destroyed in reverse
// order, so declaring rt last lets the stores outlive it.
struct GameSceneTest : ::testing::Test {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    AudioClipLibrary clips;
    Runtime rt;

    void SetUp() override {
        rt.SetPrefs(&prefs);
        rt.SetAudio(&audio);
        rt.SetClips(&clips);
        // A fixed seed makes the draws of a battle the same from run to run.
        rt.Rng().Seed(7);
        for (auto [prefix, count] : {std::pair{"sfx_attack", 3},
                                     {"sfx_lasthit", 2},
                                     {"sfx_heal", 2},
                                     {"sfx_skill", 3},
                                     {"sfx_endwindow", 2},
                                     {"sfx_roll", 2},
                                     {"sfx_rollsuccess", 2},
                                     {"sfx_click", 3},
                                     {"sfx_heavy", 2}}) {
            // Clips are numbered from 1, as in "sfx_heal_1" and "sfx_heal_2". They carry a name
            // and no samples, which is enough for tests that look at names and counts.
            for (int n = 1; n <= count; ++n) {
                AudioClip clip;
                clip.name = std::string(prefix) + "_" + std::to_string(n);
                clips.Add(clip);
            }
        }
        AudioClip music;
        music.name = "music_battle";
        clips.Add(music);
        RegisterBattleScene(rt);
    }
    // The reference belongs to the scene now active, so a test that opens the scene again takes
    // the new one.
    Scene& Open() {
        rt.Scenes().OpenNow("GameScene");
        return *rt.Scenes().ActiveScene();
    }
    // Every stored key and value, to see that nothing was written.
    std::string Stored() {
        // Joins the entries into one string, so two calls can be compared to learn whether
        // anything was written in between.
        std::string all;
        for (const PreferenceStore::Entry& e : prefs.All())
            all += e.key + "=" + std::to_string(e.intValue) + e.stringValue + ";";
        return all;
    }
    // Accepts a plain object name or a path such as "PauseWindow/PausePanel/Title". The object
    // must exist and have a Text in it, as neither step is checked.
    std::string TextOf(const char* name) {
        return rt.Scenes().ActiveScene()->FindObject(name)->GetInChildren<Text>()->text;
    }
    // The character as content/characters.json has it.
    static const CharacterDefinition& Character(const std::string& stem) {
        for (const CharacterDefinition& c : GameContent::Get().Definitions().Characters()) {
            if (c.name == stem)
                return c;
        }
        // An unknown name fails the test but still needs something to return. The static keeps
        // that empty definition alive for the caller's reference.
        ADD_FAILURE() << stem << " is not in the content";
        static const CharacterDefinition none;
        return none;
    }
    // The text of a full bar: 80 gives "80 / 80".
    static std::string Full(int value) { return std::to_string(value) + " / " + std::to_string(value); }
};

TEST_F(GameSceneTest, ObjectsCarryTheNamesAndTagsTheDriverUses) {
    Scene& scene = Open();
    for (const char* name :
         {"AttackButton", "HealButton", "SkillButton1", "SkillButton2", "SkillButton3", "MainCamera",
          "BGImage", "DataBox", "LevelToPreSceneDataBox", "SoundManager", "BattleSystem", "ActionKeys"}) {
        EXPECT_NE(scene.FindObject(name), nullptr) << name;
    }
    for (const char* tag : {"PlayerHB", "EnemyHB", "PlayerManaBar", "EnemyManaBar", "PlayerAvatar",
                            "EnemyAvatar", "PlayerSM", "EnemySM"}) {
        Object* tagged = scene.FindTagged(tag);
        ASSERT_NE(tagged, nullptr) << tag;
        // The tagged objects are named after their tags too, which is why other tests can find the
        // bars by name.
        EXPECT_EQ(tagged->name, tag);
    }
    // Keys "1" to "5" follow the order of the array below, so key "3" stands for SkillButton1.
    KeyBindings& keys = *scene.FindObject("ActionKeys")->Get<KeyBindings>();
    const char* bound[] = {"AttackButton", "HealButton", "SkillButton1", "SkillButton2", "SkillButton3"};
    for (int key = 1; key <= 5; ++key)
        EXPECT_EQ(keys.TargetFor(std::to_string(key))->name, bound[key - 1]);
}

// The level-up badge sits beside the icon's frame with the same space the window's buttons keep
// between each other, and stays inside its window.
TEST_F(GameSceneTest, TheLevelUpBadgeKeepsClearOfTheIconFrameAsTheButtonsDoOfEachOther) {
    Scene& scene = Open();
    // A missing object fails the test and yields an empty rectangle, so the remaining paths are
    // still looked up and reported.
    auto rect = [&](const std::string& path) {
        Object* o = scene.FindObject(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->Get<RectTransform>()->Rect() : UiRect{};
    };
    for (std::string window : {"WinWindow", "LoseWindow"}) {
        // For the win window this gives "WinWindow/Panel/WinWindowMyCharacterBlock/".
        const std::string block = window + "/Panel/" + window + "MyCharacterBlock/";
        UiRect map = rect(window + "MapButton"), rematch = rect(window + "RematchButton");
        UiRect frame = rect(block + "IconBack"), badge = rect(block + "LevelUpBadge");
        UiRect panel = rect(window + "/Panel");
        // From the right edge of the map button to the left edge of the rematch button. With the
        // first at 100 and 200 wide and the second at 320, the gap would be 20.
        const float buttonGap = rematch.x - (map.x + map.w);
        EXPECT_GT(buttonGap, 0) << window;
        EXPECT_NEAR(badge.x - (frame.x + frame.w), buttonGap, 0.5f) << window;
        // The same gap is also kept to the panel's right edge, so being merely inside the panel
        // would not be enough.
        EXPECT_LE(badge.x + badge.w, panel.x + panel.w - buttonGap) << window;
    }
}

TEST_F(GameSceneTest, OpenedDirectlyTheStarterMeetsALevelOneOpponent) {
    Scene& scene = Open();
    PlayerController& pc = *scene.Find<PlayerController>();
    EnemyController& ec = *scene.Find<EnemyController>();
    // No earlier scene has filled the box here, so both key codes are the ones the battle scene
    // itself falls back on.
    EXPECT_EQ(pc.CharacterKeyCode, "char42_player");
    EXPECT_EQ(ec.CharacterKeyCode, "char01_enemy");
    // A fresh starter is at level 1: its authored stats.
    EXPECT_EQ(TextOf("PlayerHB"), Full(Character("char42").health));
    EXPECT_EQ(TextOf("PlayerManaBar"), Full(Character("char42").mana));
    // Compared with the opponent's own health, so this shows that its bar is full and names no
    // particular amount.
    EXPECT_EQ(TextOf("EnemyHB"), std::to_string(ec.PlayerHealth) + " / " + std::to_string(ec.PlayerHealth));
    EXPECT_EQ(scene.FindObject("BGImage")->Get<Image>()->sprite, rt.Pictures().Get("bg_arena_01"));
    EXPECT_EQ(scene.FindTagged("PlayerAvatar")->Get<Image>()->sprite, rt.Pictures().Get("char42_icon"));
    EXPECT_EQ(scene.FindTagged("EnemyAvatar")->Get<Image>()->sprite, rt.Pictures().Get("char01_icon"));
    // Standing apart and facing each other: the opponent's body is the same art mirrored.
    EXPECT_LT(pc.GetObject().WorldPosition().x, -2.0f);
    EXPECT_GT(ec.GetObject().WorldPosition().x, 2.0f);
    EXPECT_FALSE(pc.Body->Get<SpriteRenderer>()->flipX);
    EXPECT_TRUE(ec.Body->Get<SpriteRenderer>()->flipX);
    EXPECT_EQ(ec.Body->Get<SpriteRenderer>()->sprite, rt.Pictures().Get("char01_body"));
}

TEST_F(GameSceneTest, BothManagersHoldEverySkillAndTheButtonsGetTheCharactersThree) {
    Scene& scene = Open();
    const std::size_t catalogue = GameContent::Get().Definitions().Skills().size();
    for (const char* tag : {"PlayerSM", "EnemySM"}) {
        SkillsManager& manager = *scene.FindTagged(tag)->Get<SkillsManager>();
        ASSERT_EQ(manager.AllSkillsObjects.size(), catalogue) << tag;
        std::set<std::string> keys;
        for (Object* o : manager.AllSkillsObjects)
            keys.insert(o->Get<SkillPlayer>()->SkillKeyCode);
        // A set drops duplicates, so equal sizes mean that no skill stands in the manager twice.
        EXPECT_EQ(keys.size(), catalogue);
    }
    std::set<Object*> enemySkills(scene.Find<EnemyController>()->SkillsObjects.begin(),
                                  scene.Find<EnemyController>()->SkillsObjects.end());
    // Counted in a set of pointers: the opponent's three skills have to be three different
    // objects.
    EXPECT_EQ(enemySkills.size(), 3u);
    const char* expected[] = {"skill_fireball", "skill_icespike", "skill_lightning"};
    const float reloads[] = {6, 5, 8};
    for (int i = 0; i < 3; ++i) {
        Object& button = *scene.FindObject("SkillButton" + std::to_string(i + 1));
        EXPECT_EQ(button.Get<AttackButton>()->SkillKeyCode, expected[i]);
        EXPECT_EQ(button.Get<AttackButton>()->ButtonReloadTime, reloads[i]);
        EXPECT_EQ(button.Get<Image>()->sprite, rt.Pictures().Get(expected[i]));
    }
}

TEST_F(GameSceneTest, SoundManagerHasItsNineLists) {
    SoundManager& sounds = *Open().Find<SoundManager>();
    // These sizes repeat the clip counts registered in SetUp, so the two have to be changed
    // together.
    EXPECT_EQ(sounds.BaseAttackSFX.size(), 3u);
    EXPECT_EQ(sounds.LastHitSFX.size(), 2u);
    EXPECT_EQ(sounds.HealSFX.size(), 2u);
    EXPECT_EQ(sounds.SkillSFX.size(), 3u);
    EXPECT_EQ(sounds.EndWindowSFX.size(), 2u);
    EXPECT_EQ(sounds.RollSFX.size(), 2u);
    EXPECT_EQ(sounds.RollSuccessSFX.size(), 2u);
    EXPECT_EQ(sounds.ClickSFX.size(), 3u);
    EXPECT_EQ(sounds.HeavyDamageSFX.size(), 2u);
    for (AudioSource* source : {sounds.BaseAttackAudioSource, sounds.HeavyDamageAudioSource})
        EXPECT_NE(source, nullptr);
}

TEST_F(GameSceneTest, TheBattlePlaysItsOwnMusic) {
    Scene& scene = Open();
    MusicManager* music = scene.Find<MusicManager>();
    // The assertions stop the test at the first null, since the next step goes through that
    // pointer.
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->MainAudioSource, nullptr);
    ASSERT_NE(music->MainAudioSource->clip, nullptr);
    EXPECT_EQ(music->MainAudioSource->clip->name, "music_battle");
    EXPECT_TRUE(music->MainAudioSource->loop);
}

// Every hit shows its damage rising over the fighter who took it; the number fades and goes.
TEST_F(GameSceneTest, AHitShowsItsDamageAsAFloatingNumber) {
    Scene& scene = Open();
    // The attack button refuses presses until the count is over.
    while (scene.Find<BattleCountdown>()->Counting())
        rt.Frame(1.0 / 60.0);
    EnemyController& ec = *scene.Find<EnemyController>();
    ec.StopAllSequences();  // only the player's blow lands
    DamageNumbers& numbers = *scene.Find<DamageNumbers>();
    int before = ec.PlayerHealth;
    ASSERT_TRUE(scene.FindObject("AttackButton")->Get<Button>()->Press());
    // A quarter of a second, enough for the blow to land and its number to appear while that
    // number is still on show.
    for (int i = 0; i < 15; ++i)
        rt.Frame(1.0 / 60.0);
    ASSERT_LT(ec.PlayerHealth, before);
    ASSERT_EQ(numbers.Shown(), 1);
    Object* number = scene.FindObject("DamageNumber");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->FindChild("Value")->Get<Text>()->text, "-" + std::to_string(before - ec.PlayerHealth));
    float startY = number->Get<RectTransform>()->anchoredPosition.y;
    for (int i = 0; i < 30; ++i)
        rt.Frame(1.0 / 60.0);
    // The vertical position shrinks as the number climbs, so a smaller value means higher on the
    // screen.
    EXPECT_LT(number->Get<RectTransform>()->anchoredPosition.y, startY);
    // With the 45 frames before it this makes 1.75 seconds since the press, by which time the
    // number's object must be gone and not just invisible.
    for (int i = 0; i < 60; ++i)
        rt.Frame(1.0 / 60.0);
    EXPECT_EQ(numbers.Shown(), 0);
    EXPECT_EQ(scene.FindObject("DamageNumber"), nullptr);
}

TEST_F(GameSceneTest, AWholeBattlePlayedByButtonsEndsWithOneDeathAndItsRewards) {
    // Sounds are switched on so that the audio history checked further down fills up.
    prefs.WriteInt("_soundsIsOn", 1);
    BattleResult result = PlaySensibleBattle(rt, "char42_player", "char01_enemy");
    ASSERT_TRUE(result.finished);
    Scene& scene = *rt.Scenes().ActiveScene();
    PlayerController& pc = *scene.Find<PlayerController>();
    EnemyController& ec = *scene.Find<EnemyController>();
    int xp = prefs.ReadInt("char42_player_xp");
    // Who wins depends on the draws, so both endings are checked. A win brings 8 to 11 experience
    // and the opponent's card, a defeat 2 or 3 and no card.
    if (result.playerWon) {
        EXPECT_EQ(ec.PlayerHealth, 0);
        EXPECT_GT(pc.PlayerHealth, 0);
        EXPECT_EQ(prefs.ReadInt("char01_player"), 1);
        EXPECT_GE(xp, 8);
        EXPECT_LE(xp, 11);
        // Checks the front part alone, because the opponent's maximum is not stated here.
        EXPECT_EQ(TextOf("EnemyHB").substr(0, 4), "0 / ");
    } else {
        EXPECT_EQ(pc.PlayerHealth, 0);
        EXPECT_EQ(prefs.ReadInt("char01_player"), 0);
        EXPECT_TRUE(xp == 2 || xp == 3) << xp;
        EXPECT_EQ(TextOf("PlayerHB"), "0 / " + std::to_string(Character("char42").health));
    }
    EXPECT_GT(audio.History().size(), 20u);
    // The outcome window shows 1.8 s later with the award and card count already stored.
    for (int i = 0; i < 60 * 2; ++i)
        rt.Frame(1.0 / 60.0);
    const char* window = result.playerWon ? "WinWindow" : "LoseWindow";
    EXPECT_TRUE(scene.FindObject(window)->ActiveSelf()) << window;
    EXPECT_EQ(TextOf(result.playerWon ? "WinWindowMyCharacterPlusXPText" : "LoseWindowMyCharacterPlusXPText"),
              "+ " + std::to_string(xp) + "xp");
    if (result.playerWon) {
        EXPECT_FLOAT_EQ(scene.FindObject("WinWindowCharacterCover")->Get<Image>()->fillAmount, 0.75f);
    }
    // Nothing more happens to the fighters once the battle is over.
    int enemyHealth = ec.PlayerHealth, playerHealth = pc.PlayerHealth;
    // The result of the press is ignored on purpose; what counts is that no health changes in the
    // 30 seconds after it.
    scene.FindObject("AttackButton")->Get<Button>()->Press();
    for (int i = 0; i < 60 * 30; ++i)
        rt.Frame(1.0 / 60.0);
    EXPECT_EQ(ec.PlayerHealth, enemyHealth);
    EXPECT_EQ(pc.PlayerHealth, playerHealth);
    EXPECT_EQ(ec.RunningSequences(), 0);
}

struct MapLevel {
    std::vector<std::string> enemies;
    int strength = 0;
};

// A level of the map as the level map reads it: its opponents and its strength.
MapLevel LevelOfMap(std::size_t index) {
    // Parsing is told not to throw, so bad input comes back as a discarded value and is caught
    // below.
    std::ifstream in(std::string(DUELHALL_SOURCE_CONTENT_DIR) + "/levels.json");
    nlohmann::json levels = nlohmann::json::parse(in, nullptr, false);
    MapLevel level;
    if (levels.is_discarded() || levels["levels"].size() <= index)
        return level;
    const nlohmann::json& entry = levels["levels"][index];
    for (const auto& key : entry["characters"]) {
        std::string player = key.get<std::string>();
        // Swaps the last six letters, "player", for "enemy": "char01_player" becomes
        // "char01_enemy". The key must really end that way, as the ending is not checked.
        level.enemies.push_back(player.substr(0, player.size() - 6) + "enemy");
    }
    level.strength = entry.value("strength", 0);
    return level;
}

struct WinRate {
    int wins = 0, battles = 0;
    std::vector<double> lengths;
    // Returns 0 when nothing was played and so avoids dividing by zero. The cast comes before the
    // division, so 3 wins in 4 give 0.75 and not 0.
    double Rate() const { return battles ? double(wins) / battles : 0; }
};

// The position in this list goes into the random seed, so reordering the names changes which
// battles are played.
enum class Pilot { Sensible, Masher, Human };

// The starting character at level 1 against every opponent of a level in turn, played by the
// attract mode's pilot with a thumb's reaction time (sensibly or mashing), or by the pilot with a
// person's reactions and slips.
WinRate PlayLevel(Runtime& rt, MemoryPreferenceStore& prefs, const MapLevel& level, Pilot pilot, int rounds) {
    RegisterBattleScene(rt);
    BattleSimulation simulation(rt);
    simulation.reactionTime = 0.1f;
    simulation.masher = pilot == Pilot::Masher;
    simulation.human = pilot == Pilot::Human;
    // A limit on a single battle; one that has not ended by then counts as unfinished and fails
    // the check below.
    simulation.maxSeconds = 300;
    WinRate rate;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& enemy : level.enemies) {
            // Wipes what the last battle earned. Otherwise experience and cards would add up and
            // the starter would not stay at level 1.
            prefs.ClearAll();
            // A repeatable seed that differs between the battles of a run: round 2 with 7 battles
            // played by Human gives 2000 + 7 + 1000 = 3007.
            rt.Rng().Seed(std::uint64_t(round) * 1000 + std::uint64_t(rate.battles) +
                          std::uint64_t(pilot) * 500);
            BattleOutcome outcome = simulation.Play("char42_player", enemy, level.strength);
            EXPECT_TRUE(outcome.finished) << enemy;
            rate.wins += outcome.playerWon;
            rate.lengths.push_back(outcome.seconds);
            ++rate.battles;
        }
    }
    // Sorted here so that the caller can read the median from the middle.
    std::sort(rate.lengths.begin(), rate.lengths.end());
    return rate;
}

// A new player should stay: at level 1 the first level is won most of the time, whether the
// buttons are pressed sensibly, hammered, or pressed at a person's pace with slips, in battles of
// 20 to 90 seconds; for a person the second level asks for more than level 1.
TEST_F(GameSceneTest, StarterAtLevelOneWinsTheFirstLevelButNotTheSecond) {
    MapLevel first = LevelOfMap(0), second = LevelOfMap(1);
    // An empty level would leave no battle lengths, and the median below would then read past the
    // end of the list.
    ASSERT_FALSE(first.enemies.empty());
    ASSERT_FALSE(second.enemies.empty());
    WinRate sensible = PlayLevel(rt, prefs, first, Pilot::Sensible, 30);
    WinRate masher = PlayLevel(rt, prefs, first, Pilot::Masher, 15);
    WinRate human = PlayLevel(rt, prefs, first, Pilot::Human, 30);
    WinRate harder = PlayLevel(rt, prefs, second, Pilot::Human, 10);
    // Printed ahead of the checks, so the measured rates can be seen even when one of them fails.
    std::printf(
        "balance: first level %.2f sensible, %.2f masher, %.2f human (median %.1f s); second level %.2f "
        "human\n",
        sensible.Rate(), masher.Rate(), human.Rate(), sensible.lengths[sensible.lengths.size() / 2],
        harder.Rate());
    EXPECT_GE(sensible.Rate(), 0.85);
    EXPECT_GE(masher.Rate(), 0.6);
    EXPECT_GE(human.Rate(), 0.8);
    EXPECT_LT(harder.Rate(), 0.5);
    // The middle entry of the sorted lengths, the upper of the two middle ones when their number
    // is even: index 15 of 30.
    double median = sensible.lengths[sensible.lengths.size() / 2];
    EXPECT_GE(median, 20);
    EXPECT_LE(median, 90);
}

// "3, 2, 1, Fight!": until it has run nobody acts, neither the buttons nor the opponent.
TEST_F(GameSceneTest, TheCountdownHoldsBothSidesUntilFight) {
    Scene& scene = Open();
    BattleCountdown& countdown = *scene.Find<BattleCountdown>();
    PlayerController& pc = *scene.Find<PlayerController>();
    EnemyController& ec = *scene.Find<EnemyController>();
    const int health = pc.PlayerHealth;
    Button& attack = *scene.FindObject("AttackButton")->Get<Button>();
    std::vector<std::string> said;
    while (countdown.Counting()) {
        EXPECT_FALSE(attack.Press());
        const Text& count = *countdown.CountText;
        // The same text stands for many frames, so it is noted only when it differs from the last
        // one. "Fight!" is missing from the list because counting is already over when it shows.
        if (count.GetObject().ActiveSelf() && (said.empty() || said.back() != count.text))
            said.push_back(count.text);
        rt.Frame(1.0 / 60.0);
        // Ends the test if the countdown does not finish, where the loop would otherwise run on
        // without end.
        ASSERT_LT(rt.Clock().Now(), 10.0);
    }
    EXPECT_EQ(said, (std::vector<std::string>{"3", "2", "1"}));
    // The end is noticed at a frame, so it may miss the exact length by a frame or two.
    EXPECT_NEAR(rt.Clock().Now(), countdown.Length(), 2.0 / 60);
    EXPECT_EQ(pc.PlayerHealth, health) << "the opponent waited";
    EXPECT_EQ(countdown.CountText->text, "Fight!");
    EXPECT_TRUE(attack.Press());
    // One second is longer than the opponent's first wait, so its blow must have landed by the end
    // of it.
    for (int i = 0; i < 60; ++i)
        rt.Frame(1.0 / 60.0);
    EXPECT_GT(ec.RunningSequences(), 0);
    EXPECT_LT(pc.PlayerHealth, health) << "and then swung";
}

// The pause holds the battle still (its button or Escape, or the window losing focus), Resume
// lets it go on, and leaving for the map writes nothing of the battle.
TEST_F(GameSceneTest, PauseHoldsTheBattleAndLeavingWritesNothing) {
    Scene& scene = Open();
    while (scene.Find<BattleCountdown>()->Counting())
        rt.Frame(1.0 / 60.0);
    BattlePause& pause = *scene.Find<BattlePause>();
    PlayerController& pc = *scene.Find<PlayerController>();
    Object& window = *scene.FindObject("PauseWindow");
    PointerInput keys;
    for (int i = 0; i < 30; ++i)
        rt.Frame(1.0 / 60.0);
    EXPECT_FALSE(window.ActiveSelf());
    // Escape goes in through the same key handling as a player's key press, and so tests the
    // binding as well as the pause.
    ASSERT_TRUE(keys.PressKey(scene, "Escape"));
    EXPECT_TRUE(pause.Paused());
    EXPECT_TRUE(window.ActiveSelf());
    const int health = pc.PlayerHealth;
    const double at = rt.Clock().Now();
    EXPECT_FALSE(keys.PressKey(scene, "1")) << "the window takes the keys of the battle";
    for (int i = 0; i < 600; ++i)
        rt.Frame(1.0 / 60.0);
    // Exact equality is right here: a paused clock does not creep forward even over 600 frames.
    EXPECT_EQ(rt.Clock().Now(), at);
    EXPECT_EQ(pc.PlayerHealth, health);
    ASSERT_TRUE(keys.PressKey(scene, "Escape")) << "Escape resumes as it closes a window";
    EXPECT_FALSE(pause.Paused());
    EXPECT_FALSE(window.ActiveSelf());
    // Two seconds give the opponent time to swing again, which shows that its loops were held and
    // not ended.
    for (int i = 0; i < 120; ++i)
        rt.Frame(1.0 / 60.0);
    EXPECT_LT(pc.PlayerHealth, health);

    // The window losing focus comes back paused.
    rt.SetWindowPaused(true);
    // A frame of no length lets the scene notice the lost focus without moving the battle on.
    rt.Frame(0);
    rt.SetWindowPaused(false);
    EXPECT_TRUE(pause.Paused());
    EXPECT_EQ(TextOf("PauseWindow/PausePanel/Title"), "Paused");

    // Taken right before leaving, so whatever the battle's start stored is in both strings and
    // does not disturb the comparison.
    const std::string before = Stored();
    // The fixture registers no map; an empty scene is enough to have somewhere to arrive.
    rt.Scenes().Register("LevelMap", [](Scene&) {});
    ASSERT_TRUE(scene.FindObject("PauseLeaveButton")->Get<Button>()->Press());
    for (int i = 0; i < 3; ++i)
        rt.Frame(1.0 / 60.0);
    EXPECT_EQ(rt.Scenes().ActiveSceneName(), "LevelMap");
    // The clock belongs to the runtime and outlives the scene, so a pause left in force would
    // freeze the map as well.
    EXPECT_EQ(rt.Clock().Scale(), 1);
    EXPECT_EQ(Stored(), before) << "no loss, no experience, no battle counted";
}

// The first battle's notes on the buttons show once after "Fight!", for a few seconds; the store
// remembers it, and the next battle starts without them. A player who came by touch gets the
// notes without the keys' names.
TEST_F(GameSceneTest, TheFirstBattleGuideShowsOnceForGood) {
    // Both kinds of input share one store, so the mark is reset at the start of each pass.
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse and keys");
        prefs.WriteInt("_battleGuideSeen", 0);
        rt.SetTouchInput(touch);
        for (int battle = 0; battle < 2; ++battle) {
            SCOPED_TRACE(battle);
            Scene& scene = Open();
            BattleGuide& guide = *scene.Find<BattleGuide>();
            // The scene holds both versions of the notes; the input kind decides which may show,
            // and the other must stay hidden.
            Object* shown = touch ? guide.TouchNotes : guide.Notes;
            Object* other = touch ? guide.Notes : guide.TouchNotes;
            ASSERT_NE(shown, nullptr);
            ASSERT_NE(other, nullptr);
            while (scene.Find<BattleCountdown>()->Counting()) {
                EXPECT_FALSE(shown->ActiveSelf());
                rt.Frame(1.0 / 60.0);
            }
            rt.Frame(1.0 / 60.0);
            // Shown in the first battle and not in the second, where the stored mark is already 1.
            EXPECT_EQ(shown->ActiveSelf(), battle == 0);
            EXPECT_FALSE(other->ActiveSelf());
            EXPECT_EQ(prefs.ReadInt("_battleGuideSeen"), 1);
            // Without this the opponent could strike the idle player down during the next 8
            // seconds, and the notes might then vanish for another reason than their time running
            // out.
            scene.Find<EnemyController>()->StopAllSequences();
            for (int i = 0; i < 60 * 8; ++i)
                rt.Frame(1.0 / 60.0);
            EXPECT_FALSE(shown->ActiveSelf());
        }
    }
}

}  // namespace
}  // namespace dh::test
