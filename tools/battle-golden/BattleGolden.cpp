// Fights a fixed set of seeded battles through the battle scene and prints one line per battle:
// the fighters, the seed, the result and a digest of the whole record; then replays every record
// and fails if a replay differs. Built by the native compilers and by Emscripten (run by node),
// its output must be the same in every build: scripts/test.d/battles-across-builds.sh compares
// them, since a record made by one build is replayed by another.
#include <cstdio>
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

}  // namespace

int main() {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime rt;
    rt.SetPrefs(&prefs);
    rt.SetAudio(&audio);
    if (!GameContent::Get().Warnings().empty()) {
        std::fprintf(stderr, "battle-golden: the content has warnings\n");
        return 1;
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
