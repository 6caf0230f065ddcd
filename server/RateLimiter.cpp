#include "RateLimiter.h"

#include <algorithm>

namespace dh {

RateLimiter::RateLimiter(uint32_t perMinute) : perMinute_(perMinute), lastPrune_(Clock::now()) {}

bool RateLimiter::Allow(std::string_view key, Clock::time_point now) {
    if (perMinute_ == 0) {
        return true;
    }
    std::lock_guard lock(mutex_);
    if (now - lastPrune_ > std::chrono::minutes(1)) {
        Prune(now);
    }
    double perSecond = perMinute_ / 60.0;
    auto [it, inserted] =
        buckets_.try_emplace(std::string(key), Bucket{static_cast<double>(perMinute_), now});
    Bucket& bucket = it->second;
    if (!inserted) {
        double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min<double>(perMinute_, bucket.tokens + std::max(0.0, elapsed) * perSecond);
        bucket.updated = std::max(bucket.updated, now);
    }
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

size_t RateLimiter::TrackedKeys() {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

void RateLimiter::Prune(Clock::time_point now) {
    lastPrune_ = now;
    double perSecond = perMinute_ / 60.0;
    std::erase_if(buckets_, [&](const auto& entry) {
        double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
        return entry.second.tokens + elapsed * perSecond >= perMinute_;
    });
}

}  // namespace dh
