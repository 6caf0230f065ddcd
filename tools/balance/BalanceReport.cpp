// The balance report: plays many battles on every level of the map headless, with three pilots
// on the player's side in turn (the attract mode's sensible one, a button-masher, and one with a
// person's reactions and slips), and prints each level's win rates and the sensible pilot's
// median battle length for a character at a chosen level. Content designers tune characters.json and
// levels.json against it: a new player should clear the first level at level 1, and each later level should
// ask for a level or two more.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "scenes/levels/LevelsContent.h"
#include "scenes/simulation/BattleSimulation.h"

namespace {

struct Options {
    int battles = 40;
    std::vector<int> characterLevels = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string character = "char42_player";
    std::uint64_t seed = 1;
    // Map levels to play (1-based); empty: all of them.
    std::vector<int> mapLevels;
};

std::vector<int> ParseList(const char* v) {
    std::vector<int> out;
    for (std::string part, all = v; !all.empty();) {
        std::size_t comma = all.find(',');
        part = all.substr(0, comma);
        all = comma == std::string::npos ? "" : all.substr(comma + 1);
        if (int l = std::atoi(part.c_str()); l >= 1)
            out.push_back(l);
    }
    return out;
}

void Usage() {
    std::cout
        << "Usage: duelhall-balance [--battles N] [--levels 1,3,5] [--map 1,2] [--character KEY] [--seed N]\n"
           "Plays N battles per map level (all, or those of --map) for each character level\n"
           "with each pilot and prints a table of win rates (sensible pilot / button-masher /\n"
           "human pilot) and the sensible pilot's median battle length.\n";
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else if (a == "--battles" && (v = next())) {
            o.battles = std::max(1, std::atoi(v));
        } else if (a == "--levels" && (v = next())) {
            o.characterLevels = ParseList(v);
            if (o.characterLevels.empty())
                return false;
        } else if (a == "--map" && (v = next())) {
            o.mapLevels = ParseList(v);
            if (o.mapLevels.empty())
                return false;
        } else if (a == "--character" && (v = next())) {
            o.character = v;
        } else if (a == "--seed" && (v = next())) {
            o.seed = std::strtoull(v, nullptr, 10);
        } else {
            return false;
        }
    }
    return true;
}

// Swaps the last six characters, the length of "player", for "enemy": char42_player becomes
// char42_enemy. The key must therefore end in that suffix.
std::string EnemyKeyOf(const std::string& playerKey) {
    return playerKey.substr(0, playerKey.size() - 6) + "enemy";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        Usage();
        return 2;
    }
    dh::Runtime runtime;
    dh::MemoryPreferenceStore prefs;
    runtime.SetPrefs(&prefs);
    const dh::LevelsContent& levels = dh::LevelsContent::Get();
    for (const std::string& w : levels.Warnings())
        std::cerr << w << "\n";
    dh::BattleSimulation simulation(runtime);
    simulation.reactionTime = 0.1f;

    std::printf(
        "Win rate of the sensible pilot / the button-masher / the human pilot and the sensible\n"
        "pilot's median battle length, %s, %d battles a level and pilot\n\n",
        options.character.c_str(), options.battles);
    std::printf("| level (strength) |");
    for (int l : options.characterLevels)
        std::printf(" char. level %d |", l);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < options.characterLevels.size(); ++i)
        std::printf("---|");
    std::printf("\n");

    struct Result {
        int wins = 0, played = 0;
        std::vector<double> lengths;
    };
    enum class Pilot { Sensible, Masher, Human };
    auto play = [&](const dh::LevelDefinition& level, int characterLevel, Pilot pilot) {
        Result r;
        // Each cell draws from a seed of its own, so that a cell reads the same whichever other
        // cells a run plays (a run split by --map or --levels adds up to the whole table).
        runtime.Rng().Seed(options.seed * 1000003u + std::uint64_t(level.strength) * 1000u +
                           std::uint64_t(characterLevel) * 10u + std::uint64_t(pilot));
        simulation.masher = pilot == Pilot::Masher;
        simulation.human = pilot == Pilot::Human;
        for (int b = 0; b < options.battles; ++b) {
            // Opponents come from the level, as the pre-battle screen draws them.
            std::vector<std::string> foes;
            for (const std::string& c : level.characters) {
                if (c != options.character)
                    foes.push_back(c);
            }
            if (foes.empty())
                break;
            const std::string& foe = foes[std::size_t(runtime.Rng().Range(0, int(foes.size())))];
            prefs.ClearAll();
            prefs.WriteInt(options.character + "_lvl", characterLevel - 1);
            dh::BattleOutcome outcome = simulation.Play(options.character, EnemyKeyOf(foe), level.strength);
            if (!outcome.finished)
                continue;
            ++r.played;
            r.wins += outcome.playerWon;
            r.lengths.push_back(outcome.seconds);
        }
        return r;
    };
    int mapIndex = 0;
    for (const dh::LevelDefinition& level : levels.Levels()) {
        ++mapIndex;
        if (!options.mapLevels.empty() && std::find(options.mapLevels.begin(), options.mapLevels.end(),
                                                    mapIndex) == options.mapLevels.end())
            continue;
        std::printf("| %d. %s (%d) |", mapIndex, level.id.c_str(), level.strength);
        for (int characterLevel : options.characterLevels) {
            Result sensible = play(level, characterLevel, Pilot::Sensible);
            Result masher = play(level, characterLevel, Pilot::Masher);
            Result human = play(level, characterLevel, Pilot::Human);
            if (sensible.played == 0 || masher.played == 0 || human.played == 0) {
                std::printf(" - |");
                continue;
            }
            std::sort(sensible.lengths.begin(), sensible.lengths.end());
            std::printf(" %3.0f %% / %3.0f %% / %3.0f %% · %2.0f s |",
                        100.0 * sensible.wins / sensible.played, 100.0 * masher.wins / masher.played,
                        100.0 * human.wins / human.played, sensible.lengths[sensible.lengths.size() / 2]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
