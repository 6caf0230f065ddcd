#pragma once
// The game as a program: sets up the runtime and its services from the command line, opens the
// first scene and runs the frame loop in a window, headless, or under a script.
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace dh {

class CurlHttpClient;
class Runtime;
class SdlBackend;

class GameApp {
public:
    // argv0 helps find the installed content folder.
    GameApp(CommandLine options, std::string argv0);
    // The process's exit status.
    int Run();

private:
    // What a run cannot do without (a script or autoplay when headless, a display for a
    // window); an exit status when it refuses to start, -1 to go on.
    int RefuseToStart() const;
    // Where the log's lines go on the console; returns the sink's id.
    int AddConsoleLog() const;
    // Opens the screen (a window, or offscreen when headless) and the sound.
    void OpenScreen(SdlBackend& backend, Runtime& runtime);
    // The three ways of running; a script's run gives the exit status.
    int RunScript(Runtime& runtime, SdlBackend& backend, CurlHttpClient& http);
    void RunWindow(Runtime& runtime, SdlBackend& backend);
    void RunHeadless(Runtime& runtime);

    bool Scripted() const { return options_.script.has_value(); }
    bool Headless() const { return options_.headless || Scripted(); }

    CommandLine options_;
    std::string argv0_;
    struct Sound;
    std::shared_ptr<Sound> sound_;
};

}  // namespace dh
