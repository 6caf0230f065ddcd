#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dh {

// A token bucket per key (an id or a client address): `burst` requests at once (a whole
// minute's allowance unless given), then one more every 60/perMinute seconds. Keys whose bucket has filled up
// again are dropped now and then, so the table holds only recently active clients. A limit of 0 lets
// everything through. The keys are spread over shards with a lock each, so that request threads seldom wait
// for one another, and a key already known is looked up without copying it.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(uint32_t perMinute, uint32_t burst = 0);

    // The key a client address is limited under: an IPv4 address itself (behind one carrier's
    // address there may be hundreds of players, and the limits are sized for that), an IPv6
    // address by its /64, the block one subscriber is given, so that a client cannot step
    // around its limits by taking new addresses of its own block.
    static std::string AddressKey(std::string_view address);

    bool Allow(std::string_view key) { return Allow(key, Clock::now()); }
    bool Allow(std::string_view key, Clock::time_point now);

    uint32_t PerMinute() const { return perMinute_; }
    size_t TrackedKeys();

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket, KeyHash, std::equal_to<>> buckets;
    };
    static constexpr size_t ShardCount = 64;

    void MaybePrune(Clock::time_point now);

    uint32_t perMinute_;
    double burst_;
    std::array<Shard, ShardCount> shards_;
    std::atomic<Clock::rep> lastPrune_;
};

}  // namespace dh
