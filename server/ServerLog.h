#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dh {

// The server's log: one line per event on standard error, with a UTC time stamp and a level, so an
// operator can follow it with journalctl or a log collector. Text that came from outside goes
// through Printable() first so that a hostile value cannot forge or split log lines.
class ServerLog {
public:
    enum class Level { Error = 0, Warn = 1, Info = 2, Debug = 3 };

    static void SetLevel(Level level);
    static Level CurrentLevel();
    static bool Enabled(Level level);
    static std::optional<Level> ParseLevel(std::string_view text);

    static void Error(std::string_view message);
    static void Warn(std::string_view message);
    static void Info(std::string_view message);
    static void Debug(std::string_view message);

    // Warning and error lines left out so far because too many came at once.
    static uint64_t SuppressedLines();

    // Control characters become escapes and the text is cut at maxBytes.
    static std::string Printable(std::string_view text, size_t maxBytes = 64);

private:
    static void Write(Level level, std::string_view message);
    static std::atomic<int> level_;
};

}  // namespace dh
