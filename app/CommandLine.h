#pragma once
// The game's command line: what to run (a window, headless, a script), where the store lives,
// and the few settings a player or a test may give.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dh {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool autoplay = false;
    bool verbose = false;  // the game's log lines on the console too
    bool fast = false;     // headless: frames as fast as the machine allows, not at real speed
    // How a window is drawn: "software" (only what changed), "gpu" (the graphics card's
    // renderer) or "auto" (the card when it is a real one).
    std::string renderer = "auto";
    bool probeGpu = false;              // internal: print what the accelerated renderer runs on, then exit
    std::optional<std::string> script;  // a file, or "-" for standard input
    std::string dataDir;
    std::optional<std::uint64_t> seed;
    std::string systemLanguage;
    std::string leaderboardUrl;
    std::string leaderboardCa;  // a PEM file of authorities trusted besides the system's
    std::string scene;

    // Parses argv; false with `error` set on an unknown flag or a missing value.
    static bool Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error);
    static std::string Usage();
};

}  // namespace dh
