#pragma once
// The game's log. Every line goes to the installed sinks (standard error and the log file
// beside the store in the game; a recorder in tests). Lines are plain text, one per call.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dh {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line to every sink.
    static void Write(std::string_view line);

    // Adds a sink; returns its id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Removes every sink (tests start from a clean log).
    static void ClearSinks();
    // The line with its line breaks written as \n and \r, for sinks that keep one entry a line.
    static std::string OneLine(std::string_view line);

private:
    struct Entry {
        int id;
        Sink sink;
    };
    static std::vector<Entry>& Sinks();
};

}  // namespace dh
