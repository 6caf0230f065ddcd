#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dh {

// A token bucket per key (an id or a client address): `perMinute` requests at once, then one more
// every 60/perMinute seconds. Keys whose bucket has filled up again are dropped now and then, so
// the table holds only recently active clients. A limit of 0 lets everything through.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(uint32_t perMinute);

    bool Allow(std::string_view key) { return Allow(key, Clock::now()); }
    bool Allow(std::string_view key, Clock::time_point now);

    uint32_t PerMinute() const { return perMinute_; }
    size_t TrackedKeys();

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };

    void Prune(Clock::time_point now);

    uint32_t perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastPrune_;
};

}  // namespace dh
