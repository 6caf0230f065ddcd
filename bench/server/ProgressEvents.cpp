// lb-progress-events OUT_DIR PLAYERS EVENTS [STRIDE [THREADS [FIRST]]]: makes the verified battle
// uploads of the HTTP benchmark (run-http-bench.sh, post-progress.lua). For PLAYERS of the made-up
// players (BoardPopulator::IdOf of FIRST, FIRST + STRIDE, ...: spread over the board) it fights EVENTS
// battles each on the first map level, as the game would from a fresh save: the event's seed
// from the player's id and number, the opponent drawn as the pre-battle screen draws it, the
// battle fought through the battle scene by tapping its buttons, stamped two minutes apart in
// the past (so no battle comes faster than wall time). Each event is checked with the server's
// own replay before it is written, so every one of them must be accepted in order.
//
// OUT_DIR/events.txt: one request body a line (id, secret, event), every player's first event,
// then every player's second, and so on. OUT_DIR/progress.txt: the verified progress of one
// player after its last event, which lb-populate gives the rest of the board.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BoardPopulator.h"
#include "FormCodec.h"
#include "game/collection/PreSceneCharacterLoader.h"
#include "game/common/Fighter.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"
#include "scenes/simulation/BattleSimulation.h"
#include "scenes/simulation/ProgressReplay.h"

namespace {

using namespace dh;

constexpr std::int64_t Spacing = 120;  // seconds between two battles of one player
constexpr int TapEvery = 12;           // frames between two taps: five a second

struct Player {
    std::string id;
    std::string secret;
    std::vector<std::string> bodies;  // one per event
    std::string progress;
};

struct Maker {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime runtime{Runtime::Aside{}};
    ProgressReplay replay{DUELHALL_SOURCE_CONTENT_DIR};
    std::vector<std::string> playerKeys;
    std::vector<std::string> enemyKeys;
    std::vector<std::string> levelEnemies;
    int strength = 0;

    Maker() {
        Runtime::Scope current(runtime);
        runtime.SetPrefs(&prefs);
        runtime.SetAudio(&audio);
        const GameContent& content = GameContent::Get();
        for (const Object* player : content.PlayerTemplates())
            playerKeys.push_back(player->Get<PlayerFighter>()->CharacterKeyCode);
        for (const Object* enemy : content.EnemyTemplates())
            enemyKeys.push_back(enemy->Get<Fighter>()->CharacterKeyCode);
        const LevelDefinition& first = LevelsContent::Get().Levels().front();
        strength = first.strength;
        for (const std::string& key : first.characters) {
            std::string enemy = saved::EnemyKeyOf(key);
            if (std::find(enemyKeys.begin(), enemyKeys.end(), enemy) != enemyKeys.end())
                levelEnemies.push_back(enemy);
        }
    }

    // The player's events, each accepted by the server's replay; false with a reason if one is not.
    bool Make(Player& player, int events, std::int64_t now, std::string& why) {
        Runtime::Scope current(runtime);
        const std::int64_t first = now - Spacing * (events + 2);
        for (int n = 1; n <= events; ++n) {
            // The save as the progress stands: a fresh one before the first event.
            prefs.ClearAll();
            if (!player.progress.empty()) {
                auto at = player.progress.find("progress 1\n");
                auto snapshot = ParseProgressSnapshot(player.progress.substr(at));
                if (at == std::string::npos || !snapshot) {
                    why = "the progress has no snapshot";
                    return false;
                }
                WriteProgressSnapshot(prefs, *snapshot, playerKeys);
            } else {
                prefs.WriteInt(saved::kStartingCharacter, saved::kOpenedCardCount);
            }
            const std::uint64_t seed = ProgressSeed(player.id, std::uint64_t(n));
            RandomGenerator draws(OpponentSeed(seed));
            std::string enemy = PreSceneCharacterLoader::DrawOpponent(draws, prefs, levelEnemies, enemyKeys,
                                                                      saved::kStartingCharacter);
            ProgressEvent event;
            event.kind = ProgressEvent::Kind::Battle;
            event.number = std::uint64_t(n);
            event.fought = first + Spacing * n;
            event.level = 0;
            event.battle =
                TapThroughBattle(runtime, {saved::kStartingCharacter, enemy, strength, seed}, TapEvery);
            runtime.Scenes().CloseAll();
            std::string text = ProgressEventText(event);
            EventOutcome outcome = replay.Apply(player.id, player.progress, "", text, now);
            if (outcome.verdict != EventVerdict::Accepted) {
                why = std::string(VerdictName(outcome.verdict)) + ": " + outcome.reason;
                return false;
            }
            player.progress = outcome.progress;
            player.bodies.push_back("id=" + player.id + "&secret=" + player.secret +
                                    "&event=" + FormCodec::Encode(text));
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 7) {
        std::fprintf(stderr, "usage: lb-progress-events OUT_DIR PLAYERS EVENTS [STRIDE [THREADS [FIRST]]]\n");
        return 2;
    }
    const std::string out = argv[1];
    const size_t count = std::stoul(argv[2]);
    const int events = std::stoi(argv[3]);
    const size_t stride = argc > 4 ? std::stoul(argv[4]) : 1;
    const unsigned threads = argc > 5 ? unsigned(std::stoul(argv[5])) : std::thread::hardware_concurrency();
    const size_t firstPlayer = argc > 6 ? std::stoul(argv[6]) : 0;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::vector<Player> players(count);
    for (size_t i = 0; i < count; ++i) {
        players[i].id = BoardPopulator::IdOf(firstPlayer + i * stride);
        players[i].secret = BoardPopulator::SecretOf(firstPlayer + i * stride);
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, threads); ++t) {
        workers.emplace_back([&] {
            Maker maker;
            for (size_t i; !failed && (i = next.fetch_add(1)) < count;) {
                std::string why;
                if (!maker.Make(players[i], events, now, why)) {
                    std::fprintf(stderr, "lb-progress-events: player %s: %s\n", players[i].id.c_str(),
                                 why.c_str());
                    failed = true;
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    if (failed)
        return 1;
    std::ofstream bodies(out + "/events.txt");
    for (int n = 0; n < events; ++n) {
        for (const Player& player : players)
            bodies << player.bodies[size_t(n)] << "\n";
    }
    std::ofstream(out + "/progress.txt") << players.front().progress;
    return bodies.good() ? 0 : 1;
}
