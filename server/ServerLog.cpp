/*
 * Writes levelled log lines to standard error and holds back floods of warnings and errors. Each
 * of the four level methods goes through Write, which drops lines above the current level, then
 * takes one mutex for the rate limit and the printing, so lines from several threads do not mix.
 * Printable is separate: callers apply it to outside text before they build a message.
 */
#include "ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace dh {

std::atomic<int> ServerLog::level_{static_cast<int>(ServerLog::Level::Info)};

void ServerLog::SetLevel(Level level) {
    level_.store(static_cast<int>(level));
}

ServerLog::Level ServerLog::CurrentLevel() {
    return static_cast<Level>(level_.load());
}

bool ServerLog::Enabled(Level level) {
    // A lower number is more severe: at Info (2), Error, Warn and Info pass and Debug (3) does
    // not.
    return static_cast<int>(level) <= level_.load(std::memory_order_relaxed);
}

std::optional<ServerLog::Level> ServerLog::ParseLevel(std::string_view text) {
    if (text == "error")
        return Level::Error;
    if (text == "warn")
        return Level::Warn;
    if (text == "info")
        return Level::Info;
    if (text == "debug")
        return Level::Debug;
    return std::nullopt;
}

void ServerLog::Error(std::string_view message) {
    Write(Level::Error, message);
}

void ServerLog::Warn(std::string_view message) {
    Write(Level::Warn, message);
}

void ServerLog::Info(std::string_view message) {
    Write(Level::Info, message);
}

void ServerLog::Debug(std::string_view message) {
    Write(Level::Debug, message);
}

std::string ServerLog::Printable(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t taken = 0;
    for (unsigned char c : text) {
        // The limit counts input bytes, not output: one backslash uses up one byte but adds the
        // four characters \x5c.
        if (taken == maxBytes) {
            out += "...";
            break;
        }
        ++taken;
        if (c < 0x20 || c == 0x7f || c == '\\') {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// Warnings and errors come in floods when something lasting is wrong (a full disk answers every
// upload with an error): the first BurstLines pass, then LinesPerSecond, and the rest are counted
// and summed up in one line once lines pass again.
constexpr double BurstLines = 50;
constexpr double LinesPerSecond = 10;

// Guards the three plain variables below; suppressedTotal is atomic so that SuppressedLines can
// read it without the lock.
std::mutex writeMutex;
double tokens = BurstLines;
// Steady time, so that setting the system clock neither grants nor takes away tokens.
std::chrono::steady_clock::time_point refilled = std::chrono::steady_clock::now();
uint64_t suppressedSinceLast = 0;
std::atomic<uint64_t> suppressedTotal{0};

void Print(const char* levelName, std::string_view message) {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    // The precision is passed because a string_view need not end in a null byte.
    std::fprintf(stderr, "%s.%03dZ %s %.*s\n", stamp, static_cast<int>(millis), levelName,
                 static_cast<int>(message.size()), message.data());
}

}  // namespace

uint64_t ServerLog::SuppressedLines() {
    return suppressedTotal.load();
}

void ServerLog::Write(Level level, std::string_view message) {
    if (!Enabled(level)) {
        return;
    }
    // Indexed by the value of Level, so the order must follow the enum.
    static const char* names[] = {"error", "warn", "info", "debug"};
    std::lock_guard lock(writeMutex);
    if (level == Level::Error || level == Level::Warn) {
        auto now = std::chrono::steady_clock::now();
        // Tokens come back with the time passed: 2.5 seconds after reaching 0 there are 25, and
        // after 5 seconds or more the full 50.
        tokens = std::min(BurstLines,
                          tokens + std::chrono::duration<double>(now - refilled).count() * LinesPerSecond);
        refilled = now;
        if (tokens < 1) {
            ++suppressedSinceLast;
            suppressedTotal.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        tokens -= 1;
    }
    // An info or debug line also brings out the summary, since those skip the token check; the
    // summary itself costs no token.
    if (suppressedSinceLast > 0) {
        Print("warn", std::to_string(suppressedSinceLast) +
                          " more warning and error lines were left out (too many at once)");
        suppressedSinceLast = 0;
    }
    Print(names[static_cast<int>(level)], message);
    std::fflush(stderr);
}

}  // namespace dh
