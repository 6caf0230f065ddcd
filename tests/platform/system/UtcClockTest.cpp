/*
 * Checks the conversion of time points to Unix seconds and two text stamps, and the clock that can
 * be frozen at a chosen moment. The frozen moment stays in force between calls, so a test that
 * sets it has to release it again.
 */
#include "platform/system/UtcClock.h"

#include <gtest/gtest.h>

namespace dh {
namespace {

using namespace std::chrono;

TEST(UtcClock, SecondsAndStampsOfKnownMoments) {
    // 2026-01-31 15:45:02.789 UTC
    UtcClock::TimePoint moment =
        sys_days{year{2026} / January / 31} + hours{15} + minutes{45} + seconds{2} + milliseconds{789};
    // 20484 days of 86400 seconds plus 56702 seconds into the day; the 789 milliseconds are
    // dropped.
    EXPECT_EQ(UtcClock::UnixSeconds(moment), 1769874302);
    EXPECT_EQ(UtcClock::CompactStamp(moment), "20260131T154502Z");
    EXPECT_EQ(UtcClock::IsoStamp(moment), "2026-01-31T15:45:02.789Z");

    EXPECT_EQ(UtcClock::UnixSeconds(UtcClock::TimePoint{}), 0);
    // The fraction is cut toward zero on both sides of 1970.
    EXPECT_EQ(UtcClock::UnixSeconds(UtcClock::TimePoint{} - milliseconds{1500}), -1);
    EXPECT_EQ(UtcClock::UnixSeconds(UtcClock::TimePoint{} + milliseconds{1999}), 1);
}

TEST(UtcClock, FollowsTheSystemClockUnlessFrozen) {
    // Two readings of the system clock bracket the one under test, so no tolerance is needed.
    auto before = system_clock::now();
    auto now = UtcClock::Now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, system_clock::now());

    UtcClock::TimePoint fixed = sys_days{year{2001} / September / 9} + hours{1} + minutes{46} + seconds{40};
    UtcClock::Freeze(fixed);
    EXPECT_EQ(UtcClock::Now(), fixed);
    EXPECT_EQ(UtcClock::UnixSeconds(UtcClock::Now()), 1000000000);
    // nullopt lets the clock run again; without it later tests in this process would still see
    // 2001.
    UtcClock::Freeze(std::nullopt);
    EXPECT_GE(UtcClock::Now(), now);
}

}  // namespace
}  // namespace dh
