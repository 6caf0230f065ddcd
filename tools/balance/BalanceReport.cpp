// The balance report: plays many battles on every level of the map headless, with the attract
// mode's pilot on the player's side, and prints each level's win rate and median battle length
// for a character at a chosen level. Content designers tune characters.json and levels.json
// against it: a new player should clear the first level at level 1, and each later level should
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

// The values used for each option that is not given on the command line.
struct Options {
    int battles = 40;
    std::vector<int> characterLevels = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string character = "char42_player";
    std::uint64_t seed = 1;
};

void Usage() {
    std::cout << "Usage: duelhall-balance [--battles N] [--levels 1,3,5] [--character KEY] [--seed N]\n"
                 "Plays N battles per map level for each character level and prints a table of\n"
                 "win rates and median battle lengths.\n";
}

// Returns false for an unknown option, a missing value or a level list with no usable entry; main
// then prints the usage and exits with 2. Asking for help exits with 0 from in here.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it. At the end of the line it gives null,
        // so the option's test fails and control falls through to the final else.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else if (a == "--battles" && (v = next())) {
            // atoi gives 0 for text that is not a number, which the lower bound turns into one
            // battle.
            o.battles = std::max(1, std::atoi(v));
        } else if (a == "--levels" && (v = next())) {
            o.characterLevels.clear();
            // Cuts one entry off the front per round: "1,3,5" gives 1 and leaves "3,5", and the
            // last entry, having no comma, empties the string and ends the loop. Entries below 1
            // or not numeric are dropped, so "0,3" leaves just 3.
            for (std::string part, all = v; !all.empty();) {
                std::size_t comma = all.find(',');
                part = all.substr(0, comma);
                all = comma == std::string::npos ? "" : all.substr(comma + 1);
                if (int l = std::atoi(part.c_str()); l >= 1)
                    o.characterLevels.push_back(l);
            }
            if (o.characterLevels.empty())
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
    // Seeded once for the whole run, not per table cell. Each battle draws an opponent from the
    // same sequence, so changing the number of battles or the list of levels also changes the
    // draws of later cells.
    runtime.Rng().Seed(options.seed);
    const dh::LevelsContent& levels = dh::LevelsContent::Get();
    // Warnings go to standard error, which keeps them out of a table redirected to a file.
    for (const std::string& w : levels.Warnings())
        std::cerr << w << "\n";
    dh::BattleSimulation simulation(runtime);
    simulation.reactionTime = 0.1f;

    std::printf("Win rate and median battle length of %s over %d battles a level\n\n",
                options.character.c_str(), options.battles);
    std::printf("| level (strength) |");
    for (int l : options.characterLevels)
        std::printf(" char. level %d |", l);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < options.characterLevels.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    int mapIndex = 0;
    for (const dh::LevelDefinition& level : levels.Levels()) {
        ++mapIndex;
        std::printf("| %d. %s (%d) |", mapIndex, level.id.c_str(), level.strength);
        for (int characterLevel : options.characterLevels) {
            int wins = 0, played = 0;
            std::vector<double> lengths;
            for (int b = 0; b < options.battles; ++b) {
                // Opponents come from the level, as the pre-battle screen draws them.
                std::vector<std::string> foes;
                // The character under test never meets itself. If it is the level's only
                // character, no battle is played and the cell shows a dash.
                for (const std::string& c : level.characters) {
                    if (c != options.character)
                        foes.push_back(c);
                }
                if (foes.empty())
                    break;
                // The draw is used directly as an index, so it relies on Range leaving out its
                // upper bound.
                const std::string& foe = foes[std::size_t(runtime.Rng().Range(0, int(foes.size())))];
                // Clearing first keeps anything saved by the previous battle from affecting this
                // one. The stored level counts from 0, so character level 1 is written as 0.
                prefs.ClearAll();
                prefs.WriteInt(options.character + "_lvl", characterLevel - 1);
                dh::BattleOutcome outcome =
                    simulation.Play(options.character, EnemyKeyOf(foe), level.strength);
                // Unfinished battles count neither as wins nor as losses: with 40 battles and 2
                // unfinished, the rate is taken over 38.
                if (!outcome.finished)
                    continue;
                ++played;
                wins += outcome.playerWon;
                lengths.push_back(outcome.seconds);
            }
            if (played == 0) {
                std::printf(" - |");
                continue;
            }
            std::sort(lengths.begin(), lengths.end());
            // For an even count this takes the upper of the two middle values: of 40 sorted
            // lengths, index 20, the 21st.
            std::printf(" %3.0f %% · %2.0f s |", 100.0 * wins / played, lengths[lengths.size() / 2]);
        }
        std::printf("\n");
        // Flushing after each row shows progress during a long run even when the output goes to a
        // pipe or a file.
        std::fflush(stdout);
    }
    return 0;
}
