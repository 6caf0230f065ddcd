#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/autoplay/BattlePilot.h"
#include "game/battle/AttackButton.h"
#include "game/battle/BattlePause.h"
#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/BattleRecord.h"
#include "game/common/BattleRecordQueue.h"
#include "game/common/SavedData.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "scenes/simulation/BattleReplay.h"
#include "scenes/simulation/BattleSimulation.h"

namespace dh {

// A record shows as its text in a failure.
void PrintTo(const BattleRecord& record, std::ostream* out) {
    *out << "\n" << BattleRecordText(record);
}

namespace {

// A runtime with the game's content, an empty store and no sound, as the replay needs it.
struct ReplayWorld {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime rt;
    ReplayWorld(std::uint64_t seed = 11) {
        rt.SetPrefs(&prefs);
        rt.SetAudio(&audio);
        rt.Rng().Seed(seed);
    }
};

// Taps between frames (see TapThroughBattle), with the player's character at `playerLevel`.
BattleRecord TapThrough(Runtime& rt, const BattleStart& start, int playerLevel) {
    rt.Prefs().ClearAll();
    rt.Prefs().WriteInt(saved::LevelKey(start.playerKey), playerLevel);
    return TapThroughBattle(rt, start, 9);
}

// Battles fought through the real scene, by the pilot (pressing during the frames' updates) and
// by taps between frames, at several levels and strengths, replay to the very same record.
TEST(BattleReplayTest, BattlesPlayedThroughTheSceneReplayToTheSameRecord) {
    ReplayWorld world;
    BattleSimulation simulation(world.rt);
    std::vector<BattleRecord> records;
    struct Case {
        const char* player;
        const char* enemy;
        int strength;
        float reaction;
        bool masher;
    } cases[] = {
        {"char42_player", "char01_enemy", 0, 0.0f, false},
        {"char42_player", "char07_enemy", 2, 0.35f, false},
        {"char01_player", "char03_enemy", 4, 0.1f, true},
    };
    for (const Case& c : cases) {
        world.prefs.ClearAll();
        simulation.reactionTime = c.reaction;
        simulation.masher = c.masher;
        BattleOutcome outcome = simulation.Play(c.player, c.enemy, c.strength);
        ASSERT_TRUE(outcome.finished) << c.player << " against " << c.enemy;
        records.push_back(outcome.record);
    }
    records.push_back(TapThrough(world.rt, {"char42_player", "char02_enemy", 1, 77}, 3));
    records.push_back(TapThrough(world.rt, {"char05_player", "char09_enemy", 3, 9001, 7, 2}, 0));
    // The game keeps what it recorded in the save, to be sent, as the progress event of the
    // number the battle was given.
    std::optional<BattleRecordQueue::Entry> kept = BattleRecordQueue(world.prefs).Oldest();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->event.battle, records.back());
    EXPECT_EQ(kept->event.number, 7u);
    EXPECT_EQ(kept->event.level, 2);
    EXPECT_EQ(BattleRecordQueue(world.prefs).Count(), 1) << "the battles without a number are no events";

    BattleReplay replay(world.rt, world.prefs);
    world.rt.Scenes().Register("Elsewhere", [](Scene&) {});
    for (const BattleRecord& record : records) {
        ASSERT_NE(record.result.outcome, BattleResult::Outcome::Unfinished) << BattleRecordText(record);
        ASSERT_FALSE(record.inputs.empty());
        EXPECT_EQ(record.contentVersion.size(), 16u);
        // The text form carries all of it.
        std::optional<BattleRecord> read = ParseBattleRecord(BattleRecordText(record));
        ASSERT_TRUE(read.has_value()) << BattleRecordText(record);
        EXPECT_EQ(*read, record);
        EXPECT_EQ(replay.Replay(*read), record);
        // Whatever ran before the battle (here a long frame on another screen, as loading it may take)
        // is no part of it.
        world.rt.Scenes().OpenNow("Elsewhere");
        world.rt.Frame(0.25);
        EXPECT_EQ(replay.Replay(*read), record) << "after a frame of a quarter second";
    }
    // Taps between frames and presses during them are both in the records.
    EXPECT_TRUE(records.back().inputs.front().afterSequences);
    EXPECT_FALSE(records.front().inputs.front().afterSequences);
}

// What a record claims and its replay must agree on: a changed result, seed, level, strength or
// presses no longer replays to the record. (A press the battle refused, moved, changes nothing.)
TEST(BattleReplayTest, ARecordThatWasChangedDoesNotReplayToItself) {
    ReplayWorld world;
    const BattleRecord fought = TapThrough(world.rt, {"char42_player", "char04_enemy", 1, 5}, 1);
    ASSERT_NE(fought.result.outcome, BattleResult::Outcome::Unfinished);
    BattleReplay replay(world.rt, world.prefs);
    ASSERT_EQ(replay.Replay(fought), fought);

    struct Case {
        const char* change;
        void (*apply)(BattleRecord&);
    } cases[] = {
        {"the outcome",
         [](BattleRecord& r) {
             r.result.outcome = r.result.outcome == BattleResult::Outcome::Won ? BattleResult::Outcome::Lost
                                                                               : BattleResult::Outcome::Won;
         }},
        {"the health left", [](BattleRecord& r) { r.result.playerHealth += 1; }},
        {"the award", [](BattleRecord& r) { r.result.award += 5; }},
        {"fewer frames", [](BattleRecord& r) { r.result.frames -= 30; }},
        {"the seed", [](BattleRecord& r) { r.seed += 1; }},
        {"the player's level", [](BattleRecord& r) { r.playerLevel += 4; }},
        {"the map's strength", [](BattleRecord& r) { r.strength = 0; }},
        {"the content version", [](BattleRecord& r) { r.contentVersion = "0000000000000000"; }},
        {"presses left out", [](BattleRecord& r) { r.inputs.resize(r.inputs.size() / 2); }},
    };
    for (const Case& c : cases) {
        BattleRecord changed = fought;
        c.apply(changed);
        EXPECT_NE(replay.Replay(changed), changed) << c.change;
    }
}

TEST(BattleReplayTest, OnlyAWholeWellFormedRecordIsRead) {
    BattleRecord r;
    r.contentVersion = "00112233445566ff";
    r.seed = 18446744073709551615ull;
    r.playerKey = "char42_player";
    r.playerLevel = 3;
    r.enemyKey = "char01_enemy";
    r.strength = 2;
    r.inputs = {{0, 0, true}, {12, 2, false}, {12, 4, true}};
    r.result = {BattleResult::Outcome::Won, 900, 40, 0, 9};
    const std::string text = BattleRecordText(r);
    ASSERT_EQ(ParseBattleRecord(text), r) << text;

    auto with = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string refused[] = {
        text.substr(0, text.size() - 1),         // cut short
        text + "extra\n",                        // more than a record
        with("battle 1", "battle 2"),            // another format
        with("00112233445566ff", "0011"),        // not a version
        with("char42_player", "../char42"),      // not a key code
        with("char01_enemy 2", "char01_enemy"),  // a field missing
        with("seed 1", "seed -1"),               // out of range
        with("inputs 3", "inputs 4"),            // fewer presses than said
        with("12 2 12 4+", "12 2 11 4+"),        // out of order
        with("12 4+", "12 5+"),                  // no such button
        with("won 900", "won 10"),               // presses after the end
        with("won", "drawn"),                    // no such outcome
        with("inputs 3 0", "inputs 3  0"),       // a stray space
        with("player char42_player 3", "player char42_player 03"),
    };
    for (const std::string& text2 : refused)
        EXPECT_FALSE(ParseBattleRecord(text2).has_value()) << text2;
}

}  // namespace
}  // namespace dh

namespace dh {
namespace {

// A record holds at most kMostBattleInputs presses; past that a press is refused, so that the
// battle still does only what its record says and replays to it.
TEST(BattleReplayTest, PressesPastWhatARecordHoldsAreRefused) {
    ReplayWorld world;
    Scene* battle = OpenBattle(world.rt, {"char42_player", "char01_enemy", 0, 3});
    ASSERT_NE(battle, nullptr);
    Button* heal = battle->FindObject("HealButton")->Get<Button>();
    Button* attack = battle->FindObject("AttackButton")->Get<Button>();
    // Until "Fight!" the buttons take no press at all, so none would reach the record.
    for (int frame = 0; frame < 600 && !attack->IsInteractable(); ++frame)
        world.rt.Frame(kBattleStep);
    ASSERT_TRUE(attack->IsInteractable());
    for (std::size_t i = 0; i < kMostBattleInputs; ++i)
        heal->Press();  // at full health: refused by the battle, kept in the record
    const EnemyController& enemy = *battle->Find<EnemyController>();
    const int health = enemy.PlayerHealth;
    attack->Press();  // ready, but past what the record holds
    for (int frame = 0; frame < 30; ++frame)
        world.rt.Frame(kBattleStep);
    EXPECT_EQ(enemy.PlayerHealth, health) << "the swing landed";
    BattleRecorder& recorder = *battle->Find<BattleRecorder>(true);
    for (int frame = 0;
         frame < 60 * 300 && recorder.Record().result.outcome == BattleResult::Outcome::Unfinished; ++frame)
        world.rt.Frame(kBattleStep);
    const BattleRecord record = recorder.Record();
    ASSERT_EQ(record.result.outcome, BattleResult::Outcome::Lost);
    EXPECT_EQ(record.inputs.size(), kMostBattleInputs);
    EXPECT_EQ(BattleReplay(world.rt, world.prefs).Replay(record), record);
}

}  // namespace
}  // namespace dh

namespace dh {
namespace {

// What is drawn for show comes from the game's generator, never from the battle's: however many
// numbers are drawn there meanwhile (a frame rate with more shaking frames, say), the same seed
// and taps fight the same battle.
TEST(BattleReplayTest, DrawsForShowDoNotMoveTheFight) {
    auto fight = [](int drawnForShowEachFrame) {
        ReplayWorld world;
        Scene* battle = OpenBattle(world.rt, {"char42_player", "char06_enemy", 2, 99});
        std::vector<AttackButton*> buttons = battle->FindAll<AttackButton>(true);
        BattleRecorder& recorder = *battle->Find<BattleRecorder>(true);
        for (int frame = 0;
             frame < 60 * 300 && recorder.Record().result.outcome == BattleResult::Outcome::Unfinished;
             ++frame) {
            if (frame % 11 == 0)
                buttons[std::size_t(frame / 11) % buttons.size()]->GetObject().Get<Button>()->Press();
            for (int i = 0; i < drawnForShowEachFrame; ++i)
                world.rt.Rng().Next64();
            world.rt.Frame(kBattleStep);
        }
        return recorder.Record();
    };
    const BattleRecord plain = fight(0);
    ASSERT_NE(plain.result.outcome, BattleResult::Outcome::Unfinished);
    EXPECT_EQ(fight(3), plain);
}

}  // namespace
}  // namespace dh

namespace dh {
namespace {

// A pause holds the battle's frames still; what is pressed while it is held (between frames or
// in a held frame's updates) comes after the sequences of the last frame that counted, and the
// battle replays alike.
TEST(BattleReplayTest, ABattlePausedMidwayReplaysAlike) {
    ReplayWorld world;
    Scene* battle = OpenBattle(world.rt, {"char42_player", "char05_enemy", 1, 21});
    ASSERT_NE(battle, nullptr);
    BattlePause* pause = battle->Find<BattlePause>(true);
    ASSERT_NE(pause, nullptr);
    std::vector<AttackButton*> buttons = battle->FindAll<AttackButton>(true);
    BattleRecorder& recorder = *battle->Find<BattleRecorder>(true);
    auto press = [&](int n) { buttons[std::size_t(n) % buttons.size()]->GetObject().Get<Button>()->Press(); };
    // The pilot presses during the frames' updates, the paused ones too.
    battle->NewObject("BattlePilot").Add<BattlePilot>().ReactionTime = 0;
    for (int frame = 0;
         frame < 60 * 300 && recorder.Record().result.outcome == BattleResult::Outcome::Unfinished; ++frame) {
        if (frame == 600 || frame == 1200) {
            pause->Pause();
            for (int held = 0; held < 90; ++held) {
                if (held % 30 == 0)
                    press(held / 30);
                world.rt.Frame(kBattleStep);
            }
            pause->Resume();
        }
        if (frame % 7 == 0)
            press(frame / 7);
        world.rt.Frame(kBattleStep);
    }
    const BattleRecord record = recorder.Record();
    ASSERT_NE(record.result.outcome, BattleResult::Outcome::Unfinished);
    EXPECT_EQ(BattleReplay(world.rt, world.prefs).Replay(record), record);
}

}  // namespace
}  // namespace dh
