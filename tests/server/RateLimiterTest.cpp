#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "RateLimiter.h"
#include "ScoreGuard.h"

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

// How far a score may rise grows with the time since the id's last accepted upload, and an id not
// seen for an hour starts afresh.
TEST(ScoreGuardTest, ARiseIsMeasuredAgainstTheTimeSinceTheLastUpload) {
    using namespace std::chrono_literals;
    struct Case {
        std::chrono::seconds after;
        int32_t score;
        bool allowed;
    };
    // Last accepted: 1000 at t = 0; each case is checked against that alone.
    const Case cases[] = {
        {0s, 102000, true},         // 2 x 1000 + the allowance
        {0s, 102001, false},        //
        {600s, 204000, true},       // ten minutes double the ceiling
        {600s, 204100, false},      //
        {1800s, 816000, true},      // half an hour: three doublings
        {5s, 10, true},             // falling is always allowed
        {3601s, 2000000000, true},  // forgotten after an hour
    };
    auto start = ScoreGuard::Clock::now();
    for (const Case& c : cases) {
        ScoreGuard guard(true);
        ASSERT_TRUE(guard.Allow("42", 1000, start));
        EXPECT_EQ(guard.Allow("42", c.score, start + c.after), c.allowed)
            << c.score << " after " << c.after.count();
        EXPECT_TRUE(guard.Allow("43", c.score, start + c.after)) << "another id has its own history";
    }
    ScoreGuard off(false);
    EXPECT_TRUE(off.Allow("42", 0, start));
    EXPECT_TRUE(off.Allow("42", 2000000000, start));
    EXPECT_EQ(ScoreGuard::Ceiling(2000000000, 10), 8000200000);
}

}  // namespace
}  // namespace dh
