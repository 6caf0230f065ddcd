#pragma once
// The game as a program: sets up the runtime and its services from the command line, opens the
// first scene and runs the frame loop in a window, headless, or under a script.
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace dh {

class GameApp {
public:
    // argv0 helps find the installed content folder.
    GameApp(CommandLine options, std::string argv0);
    // The process's exit status.
    int Run();

private:
    CommandLine options_;
    std::string argv0_;
};

}  // namespace dh
