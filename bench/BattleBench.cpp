// One whole battle of the real battle scene, simulated headless at the fixed 1/60 s step without
// drawing, with a sensible player pressing the buttons (heal below 40 % health, every ready and
// affordable skill, the weapon whenever it is ready). Reported: wall time per battle, and how
// many seconds of game time pass per second of wall time ("x_realtime").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/battle/AttackButton.h"
#include "game/battle/DataBox.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "scenes/GameScene.h"
#include "scenes/content/GameContent.h"

namespace {

using namespace dh;

constexpr double kStep = 1.0 / 60.0;

struct Outcome {
    double seconds = 0;
    bool won = false;
};

Outcome PlayOneBattle(Runtime& rt, const std::string& enemyKey) {
    // The box kept from the previous battle carries the choice, as the pre-battle screen's would.
    if (Scene* previous = rt.Scenes().ActiveScene()) {
        if (DataBox* box = previous->Find<DataBox>(true))
            box->EnemyCharacterKeyCode = enemyKey;
    }
    rt.Scenes().OpenNow("GameScene");
    Scene& scene = *rt.Scenes().ActiveScene();
    PlayerController& pc = *scene.Find<PlayerController>();
    EnemyController& ec = *scene.Find<EnemyController>();
    const int maxHealth = pc.PlayerHealth;
    Object* attack = scene.FindObject("AttackButton");
    Object* heal = scene.FindObject("HealButton");
    std::vector<Object*> skills = {scene.FindObject("SkillButton1"), scene.FindObject("SkillButton2"),
                                   scene.FindObject("SkillButton3")};
    auto ready = [](Object* o) { return o->Get<AttackButton>()->isReloaded; };
    const double start = rt.Clock().Now();
    while (pc.PlayerHealth > 0 && ec.PlayerHealth > 0 && rt.Clock().Now() - start < 600) {
        if (pc.PlayerHealth * 10 < maxHealth * 4 && ready(heal) && pc.PlayerMana >= pc.HealManaPrice)
            heal->Get<Button>()->Press();
        for (Object* skill : skills) {
            if (ready(skill) && pc.PlayerMana >= skill->Get<AttackButton>()->SkillManaPrice)
                skill->Get<Button>()->Press();
        }
        if (ready(attack))
            attack->Get<Button>()->Press();
        rt.Frame(kStep);
    }
    return {rt.Clock().Now() - start, ec.PlayerHealth <= 0};
}

void BM_WholeBattle(benchmark::State& state) {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime rt;
    rt.SetPrefs(&prefs);
    rt.SetAudio(&audio);
    rt.Rng().Seed(7);
    rt.Scenes().Register("GameScene", BuildGameScene);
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
        Outcome outcome = PlayOneBattle(rt, opponents[std::size_t(battles) % opponents.size()]);
        gameSeconds += outcome.seconds;
        lengths.push_back(outcome.seconds);
        wins += outcome.won;
        ++battles;
    }
    state.counters["x_realtime"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["battle_s"] = gameSeconds / battles;
    state.counters["win_rate"] = double(wins) / battles;
    std::nth_element(lengths.begin(), lengths.begin() + long(lengths.size() / 2), lengths.end());
    state.counters["median_s"] = lengths[lengths.size() / 2];
}
BENCHMARK(BM_WholeBattle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
