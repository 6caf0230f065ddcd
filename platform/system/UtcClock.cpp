/*
 * Supplies the current time, or a frozen one, and formats times as UTC text. Freezing changes one
 * process-wide value that Now() consults; the formatters work on the time they are given. Both
 * stamps return a zero-filled text of the usual shape when the calendar conversion fails.
 */
#include "platform/system/UtcClock.h"

#include <cstdio>
#include <ctime>

namespace dh {

namespace {

// Calendar fields of a time in UTC; false when the time lies outside what time_t can hold.
bool ToUtc(UtcClock::TimePoint time, std::tm& out) {
    // Floor, not truncation: a quarter second before 1970 belongs to second -1, not to second 0.
    std::time_t seconds =
        static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count());
    return gmtime_r(&seconds, &out) != nullptr;
}

}  // namespace

std::optional<UtcClock::TimePoint>& UtcClock::Frozen() {
    // Created on first use, so the clock also works during the start-up of other static objects.
    static std::optional<TimePoint> frozen;
    return frozen;
}

UtcClock::TimePoint UtcClock::Now() {
    return Frozen() ? *Frozen() : std::chrono::system_clock::now();
}

void UtcClock::Freeze(std::optional<TimePoint> time) {
    Frozen() = time;
}

std::int64_t UtcClock::UnixSeconds(TimePoint time) {
    // duration_cast truncates toward zero, also before 1970.
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

std::string UtcClock::CompactStamp(TimePoint time) {
    std::tm t{};
    if (!ToUtc(time, t))
        return "00000000T000000Z";
    char text[40];
    // tm_year counts from 1900 and tm_mon from 0, so January 2026 arrives as 126 and 0.
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string UtcClock::IsoStamp(TimePoint time) {
    std::tm t{};
    if (!ToUtc(time, t))
        return "0000-00-00T00:00:00.000Z";
    // Uses the same floor as ToUtc, so the fraction is never negative: -0.25 s is second -1 plus
    // 750 ms.
    auto sinceSecond =
        time.time_since_epoch() - std::chrono::floor<std::chrono::seconds>(time.time_since_epoch());
    int millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count());
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millis);
    return text;
}

}  // namespace dh
