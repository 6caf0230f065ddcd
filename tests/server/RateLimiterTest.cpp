#include <gtest/gtest.h>

#include "RateLimiter.h"

namespace dh {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiterTest, ABurstThenOneMorePerShareOfTheMinute) {
    RateLimiter limiter(6);
    auto start = RateLimiter::Clock::now();
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(limiter.Allow("42", start)) << i;
    }
    EXPECT_FALSE(limiter.Allow("42", start));
    EXPECT_TRUE(limiter.Allow("43", start)) << "keys are independent";
    EXPECT_FALSE(limiter.Allow("42", start + 9s));
    EXPECT_TRUE(limiter.Allow("42", start + 10s));
    EXPECT_FALSE(limiter.Allow("42", start + 11s));
    // A long pause refills to the burst size, not beyond.
    auto later = start + 1h;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(limiter.Allow("42", later)) << i;
    }
    EXPECT_FALSE(limiter.Allow("42", later));
}

TEST(RateLimiterTest, IdleKeysAreForgottenAndZeroMeansNoLimit) {
    RateLimiter limiter(120);
    auto start = RateLimiter::Clock::now();
    for (int i = 0; i < 1000; ++i) {
        limiter.Allow("10.0.0." + std::to_string(i), start);
    }
    EXPECT_EQ(limiter.TrackedKeys(), 1000u);
    limiter.Allow("fresh", start + 3min);
    EXPECT_EQ(limiter.TrackedKeys(), 1u);

    RateLimiter open(0);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(open.Allow("x", start));
    }
}

}  // namespace
}  // namespace dh
