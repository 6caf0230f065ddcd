// Fights a fixed set of seeded battles through the battle scene and prints one line per battle:
// the fighters, the seed, the result and a digest of the whole record; then replays every record
// and fails if a replay differs. Built by the native compilers and by Emscripten (run by node),
// its output must be the same in every build: scripts/test.d/battles-across-builds.sh compares
// them, since a record made by one build is replayed by another.
//
// Then it plays a short stretch of a player's progress as the game makes it (battles on the map's
// first level with the opponent drawn from each event's seed, and a case opened), has
// ProgressReplay verify every event in turn and prints each verdict with a digest of the
// progress: the server's verdicts, too, must not depend on the build.
//
// `--replay FILE` (`-`: standard input) instead replays the records in FILE, each a record's text
// (BattleRecord.h) with a blank line after it, and prints for each whether its replay gives it
// again; it fails unless every one does.
//
// `--events FILE [--untimed]` verifies a save's progress events as the leaderboard does: FILE
// holds blocks with a blank line after each, "id <id>", the start snapshot (an empty block for a
// fresh save) and then the event texts in order; it prints each verdict and fails unless every
// event is accepted. --untimed leaves out the wall-time checks, for a save made faster than real
// time (the headless game).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/battle/AttackButton.h"
#include "game/battle/BattleRecorder.h"
#include "game/common/BattleRecord.h"
#include "game/common/BattleRecordQueue.h"
#include "game/common/Fighter.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "game/progression/CaseOpenSystem.h"
#include "platform/assets/TextFiles.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/system/UtcClock.h"
#include "platform/ui/Button.h"
#include "scenes/content/GameContent.h"
#include "scenes/simulation/BattleReplay.h"
#include "scenes/simulation/BattleSimulation.h"
#include "scenes/simulation/ProgressReplay.h"

namespace {

using namespace dh;

struct Battle {
    const char* player;
    const char* enemy;
    int strength;
    int level;
    std::uint64_t seed;
    int tapEvery;  // 0: the game's pilot plays (pressing during frames); else taps between frames
};

std::string ReadAll(std::FILE* in) {
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    return text;
}

std::optional<std::string> ReadPath(const char* path) {
    std::FILE* in = std::string(path) == "-" ? stdin : std::fopen(path, "rb");
    if (!in) {
        std::fprintf(stderr, "battle-golden: cannot read %s\n", path);
        return std::nullopt;
    }
    std::string text = ReadAll(in);
    if (in != stdin)
        std::fclose(in);
    return text;
}

// The blocks of a text, each ended by a blank line (the last one also by the end).
std::vector<std::string> Blocks(const std::string& text) {
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\n\n", at);
        blocks.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return blocks;
}

std::string ContentDir() {
    return Runtime::Current().Texts().ContentDir().string();
}

int VerifyEvents(const char* path, bool untimed) {
    std::optional<std::string> text = ReadPath(path);
    if (!text)
        return 1;
    std::vector<std::string> blocks = Blocks(*text);
    if (blocks.size() < 3 || blocks[0].rfind("id ", 0) != 0) {
        std::fprintf(stderr, "battle-golden: %s holds no id, start and events\n", path);
        return 1;
    }
    const std::string id = blocks[0].substr(3, blocks[0].size() - 4);
    const std::string start = blocks[1] == "\n" ? "" : blocks[1];
    ProgressReplay replay(ContentDir());
    replay.CheckWallTime(!untimed);
    std::string progress;
    int failures = 0;
    for (std::size_t i = 2; i < blocks.size(); ++i) {
        EventOutcome outcome =
            replay.Apply(id, progress, start, blocks[i], UtcClock::UnixSeconds(UtcClock::Now()));
        if (outcome.verdict == EventVerdict::Accepted)
            progress = outcome.progress;
        else
            ++failures;
        std::printf("%s: %s, score %d\n", outcome.reason.c_str(), VerdictName(outcome.verdict),
                    outcome.verifiedScore);
    }
    std::printf("%zu events, %d refused\n", blocks.size() - 2, failures);
    return failures == 0 ? 0 : 1;
}

// A stretch of a player's progress as the game makes it, each event verified in turn.
int ProgressStretch(Runtime& rt, MemoryPreferenceStore& prefs) {
    const std::string id = "17999999990042";
    const GameContent& content = GameContent::Get();
    std::vector<std::string> players, enemies;
    for (const Object* p : content.PlayerTemplates())
        players.push_back(p->Get<PlayerFighter>()->CharacterKeyCode);
    for (const Object* e : content.EnemyTemplates())
        enemies.push_back(e->Get<Fighter>()->CharacterKeyCode);
    prefs.ClearAll();
    prefs.WriteString(saved::kId, id);
    prefs.WriteInt(saved::CardCountKey(saved::kStartingCharacter), saved::kOpenedCardCount);
    prefs.WriteInt(saved::kCaseCount, 1);
    const std::int64_t base = 1800000000;
    for (int event = 0; event < 6; ++event) {
        UtcClock::Freeze(UtcClock::TimePoint(std::chrono::seconds(base + 600 * event)));
        const std::uint64_t number = TakeProgressNumber(prefs, players);
        const std::uint64_t seed = ProgressSeedOfSave(prefs, number);
        if (event == 2) {
            RandomGenerator draws(seed);
            ProgressEvent opened =
                ProgressEvent::CaseNow(number, content.BattleContentVersion(),
                                       CaseOpenSystem::DrawCaseCharacter(draws, prefs, enemies));
            PreferenceGroup together(prefs);
            CaseOpenSystem::OpenCase(prefs, opened.gave);
            BattleRecordQueue(prefs).Append(opened);
            continue;
        }
        FightProgressBattle(rt, saved::kStartingCharacter, number, 0, 4 + event);
    }
    UtcClock::Freeze(std::nullopt);
    ProgressReplay replay(ContentDir());
    std::string start = prefs.ReadString(saved::kProgressStart), progress;
    int failures = 0;
    for (BattleRecordQueue queue(prefs); std::optional<BattleRecordQueue::Entry> entry = queue.Oldest();
         queue.RemoveOldest()) {
        EventOutcome outcome = replay.Apply(id, progress, start, entry->text, base + 7200);
        if (outcome.verdict == EventVerdict::Accepted)
            progress = outcome.progress;
        else
            ++failures;
        ContentHasher digest;
        digest.Add(entry->text);
        ContentHasher state;
        state.Add(progress);
        std::printf("progress event %llu (%s, event %s): %s, score %d, progress %s\n",
                    (unsigned long long)entry->event.number,
                    entry->event.kind == ProgressEvent::Kind::Case ? "case" : "battle", digest.Hex().c_str(),
                    VerdictName(outcome.verdict), outcome.verifiedScore, state.Hex().c_str());
    }
    if (failures > 0)
        std::fprintf(stderr, "battle-golden: %d progress events were refused\n", failures);
    return failures;
}

int ReplayFile(const char* path, Runtime& rt, MemoryPreferenceStore& prefs) {
    std::optional<std::string> text = ReadPath(path);
    if (!text)
        return 1;
    BattleReplay replay(rt, prefs);
    int count = 0, failures = 0;
    for (const std::string& one : Blocks(*text)) {
        ++count;
        std::optional<BattleRecord> record = ParseBattleRecord(one);
        if (!record) {
            std::printf("record %d: not a record\n", count);
            ++failures;
            continue;
        }
        BattleRecord replayed = replay.Replay(*record);
        bool same = replayed == *record;
        failures += !same;
        std::printf("record %d: %s %s, %s in %u frames: %s\n", count, record->playerKey.c_str(),
                    record->enemyKey.c_str(), OutcomeName(record->result.outcome), record->result.frames,
                    same ? "replays alike" : "the replay differs");
        if (!same)
            std::printf("--- replayed:\n%s", BattleRecordText(replayed).c_str());
    }
    return failures == 0 && count > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime rt;
    rt.SetPrefs(&prefs);
    rt.SetAudio(&audio);
    if (!GameContent::Get().Warnings().empty()) {
        std::fprintf(stderr, "battle-golden: the content has warnings\n");
        return 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--replay")
        return ReplayFile(argv[2], rt, prefs);
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--events" &&
        (argc == 3 || std::string(argv[3]) == "--untimed"))
        return VerifyEvents(argv[2], argc == 4);
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--replay FILE | --events FILE [--untimed]]\n", argv[0]);
        return 2;
    }
    const Battle battles[] = {
        {"char42_player", "char01_enemy", 0, 0, 1, 0},
        {"char42_player", "char07_enemy", 2, 1, 2, 0},
        {"char01_player", "char03_enemy", 4, 3, 3, 0},
        {"char05_player", "char12_enemy", 6, 5, 4, 0},
        {"char42_player", "char02_enemy", 1, 2, 77, 9},
        {"char03_player", "char09_enemy", 3, 0, 9001, 5},
        {"char08_player", "char04_enemy", 5, 4, 123456789012345ull, 13},
        {"char02_player", "char10_enemy", 8, 7, 18446744073709551615ull, 3},
    };
    BattleSimulation simulation(rt);
    BattleReplay replay(rt, prefs);
    int failures = 0;
    for (const Battle& b : battles) {
        prefs.ClearAll();
        prefs.WriteInt(saved::LevelKey(b.player), b.level);
        BattleRecord record;
        if (b.tapEvery == 0) {
            rt.Rng().Seed(b.seed);
            record = simulation.Play(b.player, b.enemy, b.strength).record;
        } else {
            record = TapThroughBattle(rt, {b.player, b.enemy, b.strength, b.seed}, b.tapEvery);
        }
        ContentHasher digest;
        digest.Add(BattleRecordText(record));
        const BattleResult& r = record.result;
        std::printf(
            "%s %s strength %d level %d seed %llu: %s in %u frames, health %d/%d, award %d, %zu presses, "
            "content %s, record %s\n",
            b.player, b.enemy, b.strength, record.playerLevel, (unsigned long long)record.seed,
            OutcomeName(r.outcome), r.frames, r.playerHealth, r.enemyHealth, r.award, record.inputs.size(),
            record.contentVersion.c_str(), digest.Hex().c_str());
        if (r.outcome == BattleResult::Outcome::Unfinished || record.inputs.empty()) {
            std::fprintf(stderr, "battle-golden: %s against %s did not finish\n", b.player, b.enemy);
            ++failures;
        }
        BattleRecord replayed = replay.Replay(record);
        if (!(replayed == record)) {
            std::fprintf(stderr, "battle-golden: the replay differs:\n%s--- replayed:\n%s",
                         BattleRecordText(record).c_str(), BattleRecordText(replayed).c_str());
            ++failures;
        }
    }
    failures += ProgressStretch(rt, prefs);
    return failures == 0 ? 0 : 1;
}
