#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/autoplay/BattlePilot.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/BattleRecordQueue.h"
#include "game/common/Fighter.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "game/common/XPLevelLoader.h"
#include "game/support/FlowTestWorld.h"
#include "platform/core/Object.h"
#include "platform/system/UtcClock.h"
#include "platform/ui/Button.h"
#include "scenes/SceneList.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"
#include "scenes/simulation/ProgressReplay.h"

namespace dh {
namespace {

constexpr std::int64_t kBaseTime = 1800000000;

// What a player's save sent and held after a stretch of play: its id and start snapshot, the
// events it queued in order, and its progress and leaderboard score (as the game computes it)
// at the start and at the end.
struct PlayedSave {
    std::string id;
    std::string start;
    std::vector<std::string> events;
    std::vector<std::string> playerKeys;
    // From the content: the secret characters, and each map level's characters.
    std::vector<std::string> secrets;
    std::vector<std::vector<std::string>> levels;
    ProgressSnapshot progress;
    int startScore = 0;
    int endScore = 0;
    std::int64_t endTime = 0;
};

bool Press(test::FlowTestWorld& world, const std::string& name) {
    Object* object = world.Active().FindObject(name);
    Button* button = object ? object->Get<Button>() : nullptr;
    return button && button->Press();
}

// The battle scene that is open, fought to its end by the game's pilot (reacting this slowly) or
// by nobody, and its outcome windows.
bool FightThrough(test::FlowTestWorld& world, std::optional<float> reaction) {
    Scene& battle = world.Active();
    if (reaction)
        battle.NewObject("BattlePilot").Add<BattlePilot>().ReactionTime = *reaction;
    auto over = [&] {
        return battle.Find<PlayerController>()->PlayerHealth <= 0 ||
               battle.Find<EnemyController>()->PlayerHealth <= 0;
    };
    if (world.RunUntil(over, 600) < 0)
        return false;
    world.Advance(2.5);  // the outcome windows
    return true;
}

// The map's level, its window's play button, the pre-battle screen; then the battle.
bool FightOn(test::FlowTestWorld& world, int level, std::optional<float> reaction) {
    world.Open("LevelMap");
    if (!Press(world, "Level" + std::to_string(level)) || !Press(world, "LevelWindowPlayButton") ||
        world.RunUntil([&] { return world.ActiveName() == "GameScene"; }, 10) < 0)
        return false;
    return FightThrough(world, reaction);
}

// The outcome window's rematch: the same opponent again, in a battle scene opened anew.
bool Rematch(test::FlowTestWorld& world) {
    const std::uint64_t opening = world.rt.Scenes().Openings();
    if (!Press(world, "WinWindowRematchButton") && !Press(world, "LoseWindowRematchButton"))
        return false;
    if (world.RunUntil([&] { return world.rt.Scenes().Openings() != opening; }, 5) < 0)
        return false;
    world.Advance(4.0);  // the countdown
    return FightThrough(world, 0.05f);
}

int ScoreInTheMenu(test::FlowTestWorld& world) {
    world.Open("MainMenu");
    world.Advance(0.2);
    return world.prefs.ReadInt(saved::kLbScore);
}

// An old save (fighters and feats from before the progress events) plays on: battles won and
// lost on two levels, one left on the pre-battle screen, two cases opened, secret fighters
// earned, the clock following the game's time.
PlayedSave Play() {
    PlayedSave played;
    test::FlowTestWorld world;
    world.rt.SetSystemLanguage("English");
    RegisterGameScenes(world.rt.Scenes());
    world.rt.AddFrameHook([&world] {
        UtcClock::Freeze(UtcClock::TimePoint(std::chrono::seconds(kBaseTime)) +
                         std::chrono::milliseconds(std::int64_t(world.Now() * 1000)));
    });
    world.Open("MainMenu");
    world.Advance(0.5);
    PreferenceStore& prefs = world.prefs;
    // A fixed id, so that the seeds and so the whole stretch are the same in every run.
    played.id = "17999999991234";
    prefs.WriteString(saved::kId, played.id);
    // Every secret feat a few battles away: two wins, three battles, a level-up.
    for (const SecretDefinition& secret : GameContent::Get().Secrets()) {
        if (secret.feat == SecretDefinition::Feat::Wins)
            prefs.WriteInt(saved::kWinBattlesCount, secret.needed - 2);
        else if (secret.feat == SecretDefinition::Feat::Battles)
            prefs.WriteInt(saved::kAllBattlesCount, secret.needed - 3);
        else {
            const int index = std::max(0, secret.needed - 2);  // shown as level needed - 1
            prefs.WriteInt(saved::LevelKey(saved::kStartingCharacter), index);
            prefs.WriteInt(saved::XpKey(saved::kStartingCharacter),
                           XPLevelLoader::LevelThreshold(index) - 60);
        }
    }
    // A character of the first level opened opens the second; one more has cards.
    const std::vector<std::string>& first = LevelsContent::Get().Levels().front().characters;
    prefs.WriteInt(first[0], saved::kOpenedCardCount);
    prefs.WriteInt(first[1], 2);
    prefs.WriteInt(saved::kCaseCount, 1);
    played.startScore = ScoreInTheMenu(world);

    for (int battle = 0; battle < 14; ++battle) {
        std::optional<float> reaction = 0.05f;
        if (battle % 5 == 2)
            reaction.reset();  // nobody presses: a loss
        else if (battle % 5 == 4)
            reaction = 1.2f;
        if (!FightOn(world, 1 + battle % 2, reaction))
            return played;
        if (battle == 5 && !Rematch(world))
            return played;
        if (battle == 6) {
            // Left before the battle: its number is never used.
            world.Open("LevelMap");
            Press(world, "Level1");
            Press(world, "LevelWindowPlayButton");
            world.Advance(1.0);
        }
        if (battle == 3 || battle == 9) {
            world.Open("CasesScene");
            Press(world, "CaseOpenButton");
            world.Advance(0.5);
        }
    }
    played.endScore = ScoreInTheMenu(world);
    played.start = prefs.ReadString(saved::kProgressStart);
    for (const Object* player : GameContent::Get().PlayerTemplates())
        played.playerKeys.push_back(player->Get<PlayerFighter>()->CharacterKeyCode);
    for (const SecretDefinition& secret : GameContent::Get().Secrets())
        played.secrets.push_back(secret.character);
    for (const LevelDefinition& level : LevelsContent::Get().Levels())
        played.levels.push_back(level.characters);
    played.progress = TakeProgressSnapshot(prefs, played.playerKeys);
    played.endTime = kBaseTime + std::int64_t(world.Now()) + 1;
    for (BattleRecordQueue queue(prefs); std::optional<BattleRecordQueue::Entry> entry = queue.Oldest();
         queue.RemoveOldest())
        played.events.push_back(entry->text);
    UtcClock::Freeze(std::nullopt);
    return played;
}

const PlayedSave& Played() {
    static const PlayedSave played = Play();
    return played;
}

std::string ContentDir() {
    return DUELHALL_SOURCE_CONTENT_DIR;
}

// Applies every event in turn, as the server does, and answers the outcomes.
std::vector<EventOutcome> ApplyAll(ProgressReplay& replay, const PlayedSave& played, std::string& progress) {
    std::vector<EventOutcome> outcomes;
    for (const std::string& event : played.events) {
        outcomes.push_back(replay.Apply(played.id, progress, played.start, event, played.endTime));
        if (outcomes.back().verdict == EventVerdict::Accepted)
            progress = outcomes.back().progress;
    }
    return outcomes;
}

// The server, replaying every event of the save in turn with the game's own rules, comes to the
// very progress the save holds, and counts what was earned since its start.
TEST(ProgressReplayTest, ASaveReplayedEventByEventEndsWithTheSavesProgressAndScore) {
    const PlayedSave& played = Played();
    ASSERT_GE(played.events.size(), 16u);
    ProgressReplay replay(ContentDir());
    ASSERT_FALSE(replay.ContentVersion().empty());
    std::string progress;
    std::vector<EventOutcome> outcomes = ApplyAll(replay, played, progress);

    int wins = 0, losses = 0, cases = 0;
    std::uint64_t previous = 0;
    bool gap = false, rematch = false;
    std::optional<ProgressEvent> last;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].verdict, EventVerdict::Accepted) << outcomes[i].reason << "\n"
                                                               << played.events[i];
        std::optional<ProgressEvent> event = ParseProgressEvent(played.events[i]);
        ASSERT_TRUE(event.has_value());
        gap = gap || event->number > previous + 1;
        rematch =
            rematch || (last && last->kind == ProgressEvent::Kind::Battle &&
                        event->kind == ProgressEvent::Kind::Battle && last->number + 1 == event->number &&
                        last->battle.enemyKey == event->battle.enemyKey && last->level == event->level);
        last = event;
        previous = event->number;
        if (event->kind == ProgressEvent::Kind::Case)
            ++cases;
        else
            ++(event->battle.result.outcome == BattleResult::Outcome::Won ? wins : losses);
        if (i == 0) {
            // The old save's fighters are its starting point, not something earned.
            EXPECT_GT(played.startScore, 100);
            EXPECT_LT(outcomes[i].verifiedScore, 20);
        }
    }
    EXPECT_GE(wins, 8);
    EXPECT_GE(losses, 2);
    EXPECT_EQ(cases, 2);
    EXPECT_TRUE(gap) << "the battle left on the pre-battle screen used a number";
    EXPECT_TRUE(rematch) << "a rematch fought the same opponent again";

    EXPECT_EQ(ParseProgressSnapshot(progress.substr(progress.find("progress 1\n"))), played.progress);
    EXPECT_EQ(VerifiedScore(progress), played.endScore - played.startScore);
    EXPECT_EQ(outcomes.back().verifiedScore, VerifiedScore(progress));
    EXPECT_EQ(outcomes.back().lastNumber, previous);
    // The secret fighters whose feats the stretch reached joined, on the server too.
    ASSERT_FALSE(played.secrets.empty());
    for (const std::string& secret : played.secrets) {
        const CharacterProgress* opened = played.progress.Find(secret);
        ASSERT_NE(opened, nullptr) << secret;
        EXPECT_TRUE(saved::IsOpened(opened->cards)) << secret;
    }
}

// A secret fighter whose feat a save met before its first event (and which it may open on the
// secrets screen, and fight with) belongs to its starting point: it is the player's, and not
// counted as earned.
TEST(ProgressReplayTest, ASecretEarnedBeforeTheStartIsThePlayersAndNotCounted) {
    const PlayedSave& played = Played();
    ProgressReplay replay(ContentDir());
    const EventOutcome plain = replay.Apply(played.id, "", played.start, played.events[0], played.endTime);
    ASSERT_EQ(plain.verdict, EventVerdict::Accepted) << plain.reason;
    std::optional<ProgressSnapshot> start = ParseProgressSnapshot(played.start);
    ASSERT_TRUE(start.has_value());
    start->wins += 1000;
    start->battles += 1000;
    const EventOutcome earned =
        replay.Apply(played.id, "", ProgressSnapshotText(*start), played.events[0], played.endTime);
    ASSERT_EQ(earned.verdict, EventVerdict::Accepted) << earned.reason;
    EXPECT_EQ(earned.verifiedScore, plain.verifiedScore);
    EXPECT_GT(earned.progress.size(), plain.progress.size()) << "the secret fighters are in its progress";
    EXPECT_EQ(VerifiedScore(earned.progress), plain.verifiedScore);
}

// Every kind of refusal, each with the progress left as it was: the refused event gives no
// progress, the last number and score stay, and the true event is still taken after it.
TEST(ProgressReplayTest, EachRefusedEventLeavesTheProgressAsItWas) {
    const PlayedSave& played = Played();
    ASSERT_GE(played.events.size(), 6u);
    ProgressReplay replay(ContentDir());
    // The tests change a won battle with presses, after at least two events; the progress is the
    // one before it.
    std::size_t third = 2;
    std::optional<ProgressEvent> battle;
    for (; third < played.events.size(); ++third) {
        battle = ParseProgressEvent(played.events[third]);
        if (battle && battle->kind == ProgressEvent::Kind::Battle &&
            battle->battle.result.outcome == BattleResult::Outcome::Won && battle->battle.inputs.size() >= 4)
            break;
    }
    ASSERT_LT(third, played.events.size());
    std::string progress;
    for (std::size_t i = 0; i < third; ++i)
        progress = replay.Apply(played.id, progress, played.start, played.events[i], played.endTime).progress;
    ASSERT_FALSE(progress.empty());
    std::optional<ProgressEvent> kase;
    for (const std::string& text : played.events) {
        if (std::optional<ProgressEvent> e = ParseProgressEvent(text);
            e && e->kind == ProgressEvent::Kind::Case)
            kase = e;
    }
    ASSERT_TRUE(kase.has_value());
    const std::uint64_t last = ParseProgressEvent(played.events[third - 1])->number;
    const int score = VerifiedScore(progress);
    std::optional<ProgressEvent> before = ParseProgressEvent(played.events[third - 1]);

    // A fighter with no card at all, an opened one (never in a case), another opponent of the
    // battle's level than the one drawn.
    const std::string opened = played.levels.front()[0];
    std::string notOwned, otherOpponent;
    for (const std::string& key : played.playerKeys) {
        if (notOwned.empty() && !played.progress.Find(key))
            notOwned = key;
    }
    for (const std::string& key : played.levels[std::size_t(battle->level)]) {
        if (saved::EnemyKeyOf(key) != battle->battle.enemyKey)
            otherOpponent = saved::EnemyKeyOf(key);
    }
    ASSERT_FALSE(notOwned.empty());
    ASSERT_FALSE(otherOpponent.empty());
    using Change = std::function<void(ProgressEvent&)>;
    struct Case {
        const char* what;
        EventVerdict verdict;
        Change change;
        bool onCase = false;
    } cases[] = {
        {"another content version", EventVerdict::OtherContent,
         [](ProgressEvent& e) { e.battle.contentVersion = "0000000000000000"; }},
        {"a case of another content", EventVerdict::OtherContent,
         [](ProgressEvent& e) { e.contentVersion = "0000000000000000"; }, true},
        {"the number accepted last", EventVerdict::Duplicate, [&](ProgressEvent& e) { e = *before; }},
        {"a number below it", EventVerdict::OutOfOrder,
         [&](ProgressEvent& e) { e = *ParseProgressEvent(played.events[0]); }},
        {"fought before the last event ended", EventVerdict::TooFast,
         [&](ProgressEvent& e) { e.fought = before->fought + 3; }},
        {"fought in the future", EventVerdict::TooFast,
         [&](ProgressEvent& e) { e.fought = played.endTime + kFutureToleranceSeconds + 60; }},
        {"a seed of its own", EventVerdict::NotAllowed, [](ProgressEvent& e) { ++e.battle.seed; }},
        {"a fighter the player does not own", EventVerdict::NotAllowed,
         [&](ProgressEvent& e) { e.battle.playerKey = notOwned; }},
        {"a fighter that does not exist", EventVerdict::NotAllowed,
         [](ProgressEvent& e) { e.battle.playerKey = "nobody_player"; }},
        {"an inflated level", EventVerdict::NotAllowed, [](ProgressEvent& e) { e.battle.playerLevel += 3; }},
        {"a level not open", EventVerdict::NotAllowed, [](ProgressEvent& e) { e.level = 5; }},
        {"a level that does not exist", EventVerdict::NotAllowed, [](ProgressEvent& e) { e.level = 25; }},
        {"a weaker opponent than the level's", EventVerdict::NotAllowed,
         [](ProgressEvent& e) { e.battle.strength = 0, e.level = 1; }},
        {"an opponent not drawn", EventVerdict::NotAllowed,
         [&](ProgressEvent& e) { e.battle.enemyKey = otherOpponent; }},
        {"a changed result", EventVerdict::ChangedResult,
         [](ProgressEvent& e) {
             e.battle.result.outcome = e.battle.result.outcome == BattleResult::Outcome::Won
                                           ? BattleResult::Outcome::Lost
                                           : BattleResult::Outcome::Won;
         }},
        {"a bigger award", EventVerdict::ChangedResult, [](ProgressEvent& e) { e.battle.result.award += 5; }},
        {"inputs that do not win it", EventVerdict::ChangedResult,
         [](ProgressEvent& e) { e.battle.inputs.resize(e.battle.inputs.size() / 2); }},
        // An opened character is never drawn.
        {"a case with another character", EventVerdict::ChangedResult,
         [&](ProgressEvent& e) { e.gave = opened; }, true},
    };
    for (const Case& c : cases) {
        ProgressEvent changed = c.onCase ? *kase : *battle;
        if (c.onCase)
            changed.number = battle->number;
        c.change(changed);
        EventOutcome outcome =
            replay.Apply(played.id, progress, played.start, ProgressEventText(changed), played.endTime);
        EXPECT_EQ(VerdictName(outcome.verdict), std::string(VerdictName(c.verdict)))
            << c.what << ": " << outcome.reason;
        EXPECT_TRUE(outcome.progress.empty()) << c.what;
        EXPECT_EQ(outcome.lastNumber, last) << c.what;
        EXPECT_EQ(outcome.verifiedScore, score) << c.what;
        EXPECT_FALSE(outcome.reason.empty()) << c.what;
    }
    ProgressEvent unfinished = *battle;
    unfinished.battle.result.outcome = BattleResult::Outcome::Unfinished;
    for (const std::string text : {std::string("battle 2\n"), std::string("not an event"), std::string(),
                                   ProgressEventText(unfinished)}) {
        EventOutcome outcome = replay.Apply(played.id, progress, played.start, text, played.endTime);
        EXPECT_EQ(outcome.verdict, EventVerdict::Malformed) << text;
        EXPECT_EQ(outcome.lastNumber, last);
    }
    // Another player's id makes other seeds.
    EXPECT_EQ(
        replay.Apply(played.id + "0", progress, played.start, played.events[third], played.endTime).verdict,
        EventVerdict::NotAllowed);
    // Without a stored progress a start snapshot out of shape is refused; with one it is not read.
    EXPECT_EQ(replay.Apply(played.id, "", "progress 1\nwins\n", played.events[0], played.endTime).verdict,
              EventVerdict::Malformed);
    EXPECT_EQ(replay.Apply(played.id, "verified 1\nlast x\n", "", played.events[0], played.endTime).verdict,
              EventVerdict::Malformed);
    // A fresh save (no start snapshot) has no case to open and none of the old save's fighters.
    EXPECT_EQ(replay.Apply(played.id, "", "", ProgressEventText(*kase), played.endTime).verdict,
              EventVerdict::NotAllowed);

    EventOutcome taken =
        replay.Apply(played.id, progress, played.start, played.events[third], played.endTime);
    EXPECT_EQ(taken.verdict, EventVerdict::Accepted) << taken.reason;
    EXPECT_EQ(taken.lastNumber, battle->number);
    EXPECT_EQ(VerifiedScore(taken.progress), taken.verifiedScore);
    EXPECT_EQ(VerifiedScore("not a progress"), 0);
}

// One replay per thread, several threads at once: each gives what one alone gives.
TEST(ProgressReplayTest, TwoThreadsReplayAtOnceAndAgree) {
    const PlayedSave& played = Played();
    std::string alone;
    {
        ProgressReplay replay(ContentDir());
        ApplyAll(replay, played, alone);
    }
    ASSERT_FALSE(alone.empty());
    std::string results[2];
    std::vector<std::thread> threads;
    for (std::string& result : results) {
        threads.emplace_back([&played, &result] {
            ProgressReplay replay(ContentDir());
            ApplyAll(replay, played, result);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results[0], alone);
    EXPECT_EQ(results[1], alone);
}

}  // namespace
}  // namespace dh
