// Fights a fixed set of seeded battles through the battle scene and prints one line per battle:
// the fighters, the seed, the result and a digest of the whole record; then replays every record
// and fails if a replay differs. Built by the native compilers and by Emscripten (run by node),
// its output must be the same in every build: scripts/test.d/battles-across-builds.sh compares
// them, since a record made by one build is replayed by another.
//
// `--replay FILE` (`-`: standard input) instead replays the records in FILE, each a record's text
// (BattleRecord.h) with a blank line after it, and prints for each whether its replay gives it
// again; it fails unless every one does.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/battle/AttackButton.h"
#include "game/battle/BattleRecorder.h"
#include "game/common/BattleRecord.h"
#include "game/common/SavedData.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "scenes/content/GameContent.h"
#include "scenes/simulation/BattleReplay.h"
#include "scenes/simulation/BattleSimulation.h"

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

int ReplayFile(const char* path, Runtime& rt, MemoryPreferenceStore& prefs) {
    std::FILE* in = std::string(path) == "-" ? stdin : std::fopen(path, "rb");
    if (!in) {
        std::fprintf(stderr, "battle-golden: cannot read %s\n", path);
        return 1;
    }
    std::string text = ReadAll(in);
    if (in != stdin)
        std::fclose(in);
    BattleReplay replay(rt, prefs);
    int count = 0, failures = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\n\n", at);
        std::string one = text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        at = end == std::string::npos ? text.size() : end + 2;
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
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--replay FILE]\n", argv[0]);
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
    return failures == 0 ? 0 : 1;
}
