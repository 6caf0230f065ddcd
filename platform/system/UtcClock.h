#pragma once
// The one wall clock of the game: the current time in UTC, for the player's id and for time
// stamps in file names and the log. Game time never comes from here but from the frame loop.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace dh {

class UtcClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The current time, or the frozen time while one is set.
    static TimePoint Now();
    // Whole seconds since 1970-01-01 00:00:00 UTC, the fraction cut off toward zero.
    static std::int64_t UnixSeconds(TimePoint time);
    // "20260131T154502Z": sortable and safe inside a file name.
    static std::string CompactStamp(TimePoint time);
    // "2026-01-31T15:45:02.123Z", for log lines.
    static std::string IsoStamp(TimePoint time);
    // Makes Now() return a fixed time (tests and repeatable runs); nullopt thaws the clock.
    static void Freeze(std::optional<TimePoint> time);

private:
    static std::optional<TimePoint>& Frozen();
};

}  // namespace dh
