/*
 * Turns the argument list into a CommandLine in one left-to-right pass and holds the help text.
 * Parse stops at the first argument it cannot accept, leaving a message in `error` and whatever
 * was already read in `out`, so a caller should drop `out` on false. Options that take a value
 * share one lambda, which moves the loop's own index past the value. A repeated option overwrites
 * its earlier value.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace dh {

bool CommandLine::Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures `i` by reference: the increment here keeps the loop from reading the value as
        // an option. The next argument is taken as it stands, even with a leading dash, which is
        // how `--script -` gets through.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--fast") {
            out.fast = true;
        } else if (a == "--probe-gpu") {
            out.probeGpu = true;
        } else if (a == "--renderer") {
            if (!value(out.renderer))
                return false;
            // ChooseRenderer treats whatever is neither "gpu" nor "software" as "auto", so a
            // misspelt kind has to be stopped here.
            if (out.renderer != "software" && out.renderer != "gpu" && out.renderer != "auto") {
                error = "--renderer takes software, gpu or auto";
                return false;
            }
        } else if (a == "--script") {
            std::string v;
            if (!value(v))
                return false;
            // Set only once a value was read, since having a script at all switches the run to
            // scripted, headless mode.
            out.script = v;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir))
                return false;
        } else if (a == "--seed") {
            std::string v;
            if (!value(v))
                return false;
            std::uint64_t seed = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            // from_chars stops at the first character that does not fit, so both checks are
            // needed: "12x" parses as 12 with `end` at the x, while "-1", an empty value or a
            // number beyond 64 bits sets `ec`.
            if (ec != std::errc() || end != v.data() + v.size()) {
                error = "--seed needs a non-negative whole number";
                return false;
            }
            // An explicit 0 is a seed like the others; only an unset optional makes the game pick
            // a random one.
            out.seed = seed;
        } else if (a == "--system-language") {
            if (!value(out.systemLanguage))
                return false;
        } else if (a == "--leaderboard") {
            if (!value(out.leaderboardUrl))
                return false;
        } else if (a == "--leaderboard-ca") {
            if (!value(out.leaderboardCa))
                return false;
        } else if (a == "--scene") {
            // The name is not checked here, as scenes are registered later; GameApp::Run looks it
            // up and exits with status 1 if it is unknown.
            if (!value(out.scene))
                return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

std::string CommandLine::Usage() {
    // Printed to standard output for --help and to standard error after a parse error. It is kept
    // by hand, so a change to Parse needs one here.
    return "Usage: duelhall [options]\n"
           "  --headless              no window and no sound card, fixed 1/60 s step\n"
           "  --script FILE           run the automation commands of FILE (- for standard input), then exit\n"
           "  --autoplay              the game plays itself (headless: at real speed)\n"
           "  --fast                  headless: run frames as fast as the machine allows\n"
           "  --renderer KIND         window drawing: software, gpu or auto (default: gpu only\n"
           "                          on a real graphics card, not on GL emulated in software)\n"
           "  --verbose               the game's log lines on the console too (always in duelhall.log)\n"
           "  --data-dir DIR          where the saved game lives (default: $XDG_DATA_HOME/duelhall)\n"
           "  --seed N                seed of the random generator, for repeatable runs\n"
           "  --system-language CODE  the device language the game sees (e.g. en, ru)\n"
           "  --leaderboard URL       base address of the leaderboard server\n"
           "  --leaderboard-ca FILE   also trust the authorities in this PEM file (a self-hosted server)\n"
           "  --scene NAME            first scene (default MainMenu)\n"
           "  --version               print the version\n"
           "  --help                  this text\n";
}

}  // namespace dh
