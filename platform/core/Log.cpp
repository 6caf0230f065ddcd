/*
 * Passes each line to the installed sinks in the order they were added, through one function-local
 * list that is built on first use.
 */
#include "platform/core/Log.h"

#include <algorithm>

namespace dh {

std::vector<Log::Entry>& Log::Sinks() {
    static std::vector<Entry> sinks;
    return sinks;
}

void Log::Write(std::string_view line) {
    for (const Entry& e : Sinks())
        e.sink(line);
}

int Log::AddSink(Sink sink) {
    // Ids start at 1 and are not reused, even after ClearSinks, so an old id cannot remove a newer
    // sink.
    static int nextId = 1;
    Sinks().push_back({nextId, std::move(sink)});
    return nextId++;
}

void Log::RemoveSink(int id) {
    auto& s = Sinks();
    s.erase(std::remove_if(s.begin(), s.end(), [id](const Entry& e) { return e.id == id; }), s.end());
}

void Log::ClearSinks() {
    Sinks().clear();
}

std::string Log::OneLine(std::string_view line) {
    std::string flat;
    flat.reserve(line.size());
    for (char c : line) {
        if (c == '\n')
            flat += "\\n";
        else if (c == '\r')
            flat += "\\r";
        else
            flat += c;
    }
    return flat;
}

}  // namespace dh
