#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace dh {

// Refuses a score that rose faster than play can raise it. A level-up at most doubles a player's
// score (plus the experience of a battle), and levels come minutes apart, so a rise to more than
// (2 × last + Allowance), doubled again for every DoublingMinutes since the last accepted upload,
// is refused. Falling scores always pass (the latest upload wins). Only ids seen in the last
// ForgetMinutes are remembered: a player back after a long pause, or the first upload after a
// restart, is never refused.
class ScoreGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int64_t Allowance = 100000;
    static constexpr double DoublingMinutes = 10.0;
    static constexpr int ForgetMinutes = 60;

    explicit ScoreGuard(bool enabled) : enabled_(enabled) {}

    // Records the score when it passes.
    bool Allow(std::string_view id, int32_t score) { return Allow(id, score, Clock::now()); }
    bool Allow(std::string_view id, int32_t score, Clock::time_point now);

    // The highest score that may follow previous after that many minutes.
    static int64_t Ceiling(int64_t previous, double minutes);

    size_t TrackedIds();

private:
    struct Last {
        int32_t score;
        Clock::time_point when;
    };
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<uint64_t, Last> ids;  // by a hash of the id: a collision only relaxes the check
        Clock::time_point pruned{};
    };
    static constexpr size_t ShardCount = 64;

    bool enabled_;
    std::array<Shard, ShardCount> shards_;
};

}  // namespace dh
