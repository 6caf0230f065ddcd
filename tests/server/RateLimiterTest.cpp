#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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

// Request threads check keys at the same moment: a key's allowance is never handed out twice.
TEST(RateLimiterTest, ConcurrentRequestsShareOneAllowance) {
    RateLimiter limiter(50);
    auto now = RateLimiter::Clock::now();
    std::atomic<int> allowed{0};
    std::atomic<int> others{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                if (limiter.Allow("shared", now)) {
                    ++allowed;
                }
                if (limiter.Allow("own-" + std::to_string(t) + "-" + std::to_string(i % 100), now)) {
                    ++others;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(allowed.load(), 50);
    EXPECT_EQ(others.load(), 8 * 400) << "each own key is used 4 times, within its allowance";
    EXPECT_EQ(limiter.TrackedKeys(), 1u + 8 * 100);
}

}  // namespace
}  // namespace dh
