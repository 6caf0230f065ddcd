// One whole battle of the real battle scene, simulated headless at the fixed 1/60 s step without
// drawing, with the game's pilot pressing the buttons as soon as they are ready (heal below 40 %
// health, a ready and affordable skill, else the weapon). Reported: wall time per battle, and how
// many seconds of game time pass per second of wall time ("x_realtime").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/battle/BattleRecorder.h"
#include "game/battle/EnemyController.h"
#include "game/common/BattleRecordQueue.h"
#include "game/common/Fighter.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "platform/assets/TextFiles.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/system/UtcClock.h"
#include "scenes/content/GameContent.h"
#include "scenes/simulation/BattleReplay.h"
#include "scenes/simulation/BattleSimulation.h"
#include "scenes/simulation/ProgressReplay.h"

namespace {

using namespace dh;

// A runtime with an empty store and no sound, seeded, with the battle scene registered.
struct BenchWorld {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime rt;
    BattleSimulation simulation{Prepared(rt, prefs, audio)};

    static Runtime& Prepared(Runtime& rt, MemoryPreferenceStore& prefs, NullAudioOutput& audio) {
        rt.SetPrefs(&prefs);
        rt.SetAudio(&audio);
        rt.Rng().Seed(7);
        return rt;
    }
};

void BM_WholeBattle(benchmark::State& state) {
    BenchWorld world;
    MemoryPreferenceStore& prefs = world.prefs;
    BattleSimulation& simulation = world.simulation;
    std::vector<std::string> opponents;
    for (Object* enemy : GameContent::Get().EnemyTemplates()) {
        std::string key = enemy->Get<EnemyController>()->CharacterKeyCode;
        if (key != "char42_enemy")
            opponents.push_back(key);
    }
    double gameSeconds = 0;
    int battles = 0, wins = 0;
    std::vector<double> lengths;
    for (auto _ : state) {
        prefs.ClearAll();
        BattleOutcome outcome =
            simulation.Play("char42_player", opponents[std::size_t(battles) % opponents.size()], 0);
        gameSeconds += outcome.seconds;
        lengths.push_back(outcome.seconds);
        wins += outcome.playerWon;
        ++battles;
    }
    state.counters["x_realtime"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["battle_s"] = gameSeconds / battles;
    state.counters["win_rate"] = double(wins) / battles;
    std::nth_element(lengths.begin(), lengths.begin() + long(lengths.size() / 2), lengths.end());
    state.counters["median_s"] = lengths[lengths.size() / 2];
}
BENCHMARK(BM_WholeBattle)->Unit(benchmark::kMillisecond);

// Only the opening of the battle scene (building it, copying both fighters' templates, the first
// start-up moments), which the whole battle above includes.
void BM_OpenBattleScene(benchmark::State& state) {
    BenchWorld world;
    world.simulation.maxSeconds = 0;
    for (auto _ : state) {
        world.prefs.ClearAll();
        benchmark::DoNotOptimize(world.simulation.Play("char42_player", "char01_enemy", 0));
    }
}
BENCHMARK(BM_OpenBattleScene)->Unit(benchmark::kMicrosecond);

// Replaying recorded battles: the check that a record's result is what its seed and presses give.
// The records are made first by the pilot against every opponent; each iteration replays one.
void BM_ReplayRecord(benchmark::State& state) {
    BenchWorld world;
    std::vector<BattleRecord> records;
    for (Object* enemy : GameContent::Get().EnemyTemplates()) {
        std::string key = enemy->Get<EnemyController>()->CharacterKeyCode;
        world.prefs.ClearAll();
        BattleOutcome outcome = world.simulation.Play("char42_player", key, 1);
        if (outcome.finished)
            records.push_back(outcome.record);
    }
    BattleReplay replay(world.rt, world.prefs);
    std::size_t next = 0, mismatches = 0;
    double frames = 0;
    for (auto _ : state) {
        const BattleRecord& record = records[next++ % records.size()];
        BattleRecord replayed = replay.Replay(record);
        mismatches += !(replayed == record);
        frames += record.result.frames;
    }
    state.counters["battles_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["battle_s"] = frames * kBattleStep / double(state.iterations());
    state.counters["mismatches"] = double(mismatches);
}
BENCHMARK(BM_ReplayRecord)->Unit(benchmark::kMicrosecond);

// What the leaderboard does with each upload of an existing player: ProgressReplay::Apply of the
// player's next battle onto the progress it keeps (parse, checks, the replay through the battle
// scene with its end-of-battle rules, the new progress and its score). The player has played a
// while (a dozen fighters opened, the first fighter at level 6, three levels open); each
// iteration applies one of 40 next battles, each fought from that same progress.
void BM_ApplyProgress(benchmark::State& state) {
    BenchWorld world;
    MemoryPreferenceStore& prefs = world.prefs;
    std::vector<std::string> players;
    for (Object* player : GameContent::Get().PlayerTemplates())
        players.push_back(player->Get<PlayerFighter>()->CharacterKeyCode);
    prefs.WriteString(saved::kId, "17999999991234");
    prefs.WriteInt(saved::LevelKey(saved::kStartingCharacter), 5);
    for (std::size_t i = 0; i < 12 && i < players.size(); ++i)
        prefs.WriteInt(saved::CardCountKey(players[i]), saved::kOpenedCardCount);
    prefs.WriteInt(saved::kWinBattlesCount, 20);
    prefs.WriteInt(saved::kAllBattlesCount, 31);
    // The player's verified progress: its start and ten battles on the first two levels.
    ProgressReplay replay(world.rt.Texts().ContentDir().string());
    std::string progress;
    // Ten minutes apart, as a person fights them.
    auto at = [](int minutes) {
        return UtcClock::TimePoint(std::chrono::seconds(1800000000 + 600 * minutes));
    };
    for (int i = 0; i < 10; ++i) {
        UtcClock::Freeze(at(i));
        FightProgressBattle(world.rt, saved::kStartingCharacter, TakeProgressNumber(prefs, players), i % 2,
                            5);
    }
    const std::string start = prefs.ReadString(saved::kProgressStart);
    const std::int64_t now = 4000000000;
    for (BattleRecordQueue queue(prefs); std::optional<BattleRecordQueue::Entry> entry = queue.Oldest();
         queue.RemoveOldest())
        progress = replay.Apply("17999999991234", progress, start, entry->text, now).progress;
    // The next battles, each from the progress as it is now.
    const ProgressSnapshot standing = TakeProgressSnapshot(prefs, players);
    std::vector<std::string> next;
    for (int i = 0; i < 40; ++i) {
        UtcClock::Freeze(at(10 + i));
        WriteProgressSnapshot(prefs, standing, players);
        FightProgressBattle(world.rt, saved::kStartingCharacter, TakeProgressNumber(prefs, players), i % 3,
                            5);
        BattleRecordQueue queue(prefs);
        if (std::optional<BattleRecordQueue::Entry> entry = queue.Oldest()) {
            next.push_back(entry->text);
            queue.RemoveOldest();
        }
    }
    UtcClock::Freeze(std::nullopt);
    std::size_t nextAt = 0, refused = 0;
    for (auto _ : state) {
        EventOutcome outcome =
            replay.Apply("17999999991234", progress, start, next[nextAt++ % next.size()], now);
        refused += outcome.verdict != EventVerdict::Accepted;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["applies_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["refused"] = double(refused);
    state.counters["progress_bytes"] = double(progress.size());
}
BENCHMARK(BM_ApplyProgress)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
