#pragma once
// Drives the game from a script as a player would: advance time, press buttons, flip switches,
// type, read what widgets show and what the store holds, and save screenshots. Scenario tests
// and benchmarks play the game this way. Each command answers one line starting with its word;
// a command that cannot be carried out answers "error <command> <reason>" and the run fails.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/ui/TextFit.h"

namespace dh {

class Runtime;
class Object;

class ScriptDriver {
public:
    struct Host {
        // Runs one frame of the game at the fixed step.
        std::function<void()> stepFrame;
        // Saves what the screen shows as PNG; false with a reason when it cannot.
        std::function<bool(const std::string& path, std::string& error)> screenshot;
        // The fonts the screen draws with, for `overflows`.
        std::function<TextMetrics()> textMetrics;
        double frameStep = 1.0 / 60.0;
    };

    ScriptDriver(Runtime& runtime, Host host, std::ostream& out);

    // Runs every command of the script (repeat blocks included) until its end or `quit`.
    // Returns the number of commands that failed.
    int Run(std::istream& script);
    // Runs one command line; false when it failed.
    bool Execute(const std::string& line);
    bool QuitRequested() const { return quit_; }
    int Errors() const { return errors_; }

private:
    bool Fail(const std::string& command, const std::string& reason);
    Object* Lookup(const std::string& command, const std::string& name);
    void Frames(long count);
    std::string ShowJson(const Object& o) const;

    Runtime& runtime_;
    Host host_;
    std::ostream& out_;
    int errors_ = 0;
    bool quit_ = false;
};

}  // namespace dh
