/*
 * Keeps token buckets that are filled up lazily: no timer runs, and a bucket gets the tokens for
 * the time passed when its key is next asked about. Allow() first gives MaybePrune() its turn,
 * then settles the request under the lock of the key's shard. Pruning takes the shard locks one at
 * a time and lets go of them before Allow() takes its own, so a thread holds at most one.
 */
#include "RateLimiter.h"

#include <arpa/inet.h>

#include <algorithm>

namespace dh {

RateLimiter::RateLimiter(uint32_t perMinute, uint32_t burst)
    : perMinute_(perMinute),
      burst_(burst == 0 ? perMinute : burst),
      lastPrune_(Clock::now().time_since_epoch().count()) {}

std::string RateLimiter::AddressKey(std::string_view address) {
    std::string text(address);
    in6_addr v6{};
    if (text.find(':') == std::string::npos || inet_pton(AF_INET6, text.c_str(), &v6) != 1) {
        return text;
    }
    std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
    char prefix[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &v6, prefix, sizeof prefix);
    return std::string(prefix) + "/64";
}

bool RateLimiter::Allow(std::string_view key, Clock::time_point now) {
    if (perMinute_ == 0) {
        return true;
    }
    MaybePrune(now);
    double perSecond = perMinute_ / 60.0;
    size_t hash = KeyHash{}(key);
    // The high bits pick the shard; the table inside uses the low ones.
    Shard& shard = shards_[(static_cast<uint64_t>(hash) >> 58) % ShardCount];
    std::lock_guard lock(shard.mutex);
    auto it = shard.buckets.find(key);
    if (it == shard.buckets.end()) {
        it = shard.buckets.emplace(std::string(key), Bucket{burst_, now}).first;
    } else {
        Bucket& bucket = it->second;
        double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        // At 30 a minute, a bucket with 2.5 tokens gains 1.5 in three seconds and stands at 4. The
        // cap keeps a long idle time from saving up more than one burst.
        bucket.tokens = std::min<double>(burst_, bucket.tokens + std::max(0.0, elapsed) * perSecond);
        // Threads may arrive with their times out of order; moving back here would credit the same
        // seconds twice.
        bucket.updated = std::max(bucket.updated, now);
    }
    Bucket& bucket = it->second;
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

size_t RateLimiter::TrackedKeys() {
    size_t count = 0;
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        count += shard.buckets.size();
    }
    return count;
}

void RateLimiter::MaybePrune(Clock::time_point now) {
    Clock::rep last = lastPrune_.load(std::memory_order_relaxed);
    Clock::rep current = now.time_since_epoch().count();
    if (Clock::duration(current - last) <= std::chrono::minutes(1)) {
        return;
    }
    // One request thread a minute does it; the others go on, and each shard is held only while
    // its own keys are looked through.
    if (!lastPrune_.compare_exchange_strong(last, current, std::memory_order_relaxed)) {
        return;
    }
    double perSecond = perMinute_ / 60.0;
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        std::erase_if(shard.buckets, [&](const auto& entry) {
            double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
            // A full bucket equals a new one, so dropping it changes no later answer.
            return entry.second.tokens + elapsed * perSecond >= burst_;
        });
    }
}

}  // namespace dh
