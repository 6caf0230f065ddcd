#pragma once
// Drives the game from a script as a player would: advance time, press buttons, flip switches,
// type, read what widgets show and what the store holds, and save screenshots. Scenario tests
// and benchmarks play the game this way. Each command answers one line starting with its word;
// a command that cannot be carried out answers "error <command> <reason>" and the run fails.
//
// The commands are a table in ScriptDriver.cpp: a new command is one entry there and one
// handler beside the others.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/ui/DeviceInput.h"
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
        // Hands device input to the backend's own input handling (`tap`, `down`, `move`, `up`,
        // `key`, `text`); false with a reason when it cannot. `pressed`: a key pressed a control.
        std::function<bool(const DeviceInput& input, std::string& error, bool& pressed)> input;
        double frameStep = 1.0 / 60.0;
    };

    ScriptDriver(Runtime& runtime, Host host, std::ostream& out);

    // Runs every line of the script until its end or `quit`; a repeat block left open at the end
    // is an error. Returns the number of commands that failed.
    int Run(std::istream& script);
    // Takes the script one line at a time, as a host that receives lines one by one calls it:
    // a command runs at once, except inside a repeat block, which runs when its end arrives.
    void Feed(const std::string& line);
    // Runs one command line (no repeat blocks); false when it failed.
    bool Execute(const std::string& line);
    // A repeat block is still waiting for its end.
    bool InsideRepeat() const { return reader_.depth > 0; }
    bool QuitRequested() const { return quit_; }
    int Errors() const { return errors_; }

private:
    struct Commands;  // the handlers, each with access to the members below
    // Reads lines into a repeat block until its end, counting the blocks nested in it.
    struct BlockReader {
        int depth = 0;  // 0: not inside a block
        long count = 0;
        std::vector<std::string> body;  // nested blocks included
    };

    void FeedInto(BlockReader& reader, const std::string& line);
    void RunBlock(long count, const std::vector<std::string>& body);
    bool Fail(const std::string& command, const std::string& reason);
    Object* Lookup(const std::string& command, const std::string& name);
    void Frames(long count);
    std::string ShowJson(const Object& o) const;

    Runtime& runtime_;
    Host host_;
    std::ostream& out_;
    int errors_ = 0;
    bool quit_ = false;
    BlockReader reader_;
};

}  // namespace dh
