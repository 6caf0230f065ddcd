/*
 * Judges uploaded scores against the last accepted one for the same id. Allow picks a shard from
 * the id's hash, drops stale entries under that shard's lock, and asks Ceiling how far the score
 * may have risen. Only an accepted score becomes the new baseline.
 */
#include "ScoreGuard.h"

#include <cmath>
#include <functional>
#include <limits>

namespace dh {

int64_t ScoreGuard::Ceiling(int64_t previous, double minutes) {
    // A previous score of 50000 after 10 minutes gives (100000 + 100000) × 2 = 400000.
    double ceiling = (2.0 * static_cast<double>(std::max<int64_t>(previous, 0)) + Allowance) *
                     std::exp2(std::max(0.0, minutes) / DoublingMinutes);
    double most = static_cast<double>(std::numeric_limits<int64_t>::max() / 2);
    return ceiling >= most ? std::numeric_limits<int64_t>::max() / 2 : static_cast<int64_t>(ceiling);
}

bool ScoreGuard::Allow(std::string_view id, int32_t score, Clock::time_point now) {
    if (!enabled_) {
        return true;
    }
    uint64_t key = std::hash<std::string_view>{}(id);
    Shard& shard = shards_[(key >> 58) % ShardCount];
    std::lock_guard lock(shard.mutex);
    const auto forget = std::chrono::minutes(ForgetMinutes);
    if (now - shard.pruned > std::chrono::minutes(1)) {
        shard.pruned = now;
        std::erase_if(shard.ids, [&](const auto& entry) { return now - entry.second.when > forget; });
    }
    auto it = shard.ids.find(key);
    if (it != shard.ids.end() && now - it->second.when <= forget) {
        double minutes = std::chrono::duration<double, std::ratio<60>>(now - it->second.when).count();
        if (score > it->second.score && score > Ceiling(it->second.score, minutes)) {
            // The old entry stays untouched, so the allowed ceiling keeps growing from the last
            // accepted upload.
            return false;
        }
    }
    shard.ids[key] = Last{score, now};
    return true;
}

size_t ScoreGuard::TrackedIds() {
    size_t count = 0;
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        count += shard.ids.size();
    }
    return count;
}

}  // namespace dh
