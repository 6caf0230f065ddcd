#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "HttpFront.h"

namespace dh {

// The counters behind GET /metrics, kept in fixed tables of atomics so that counting a request
// costs no lock. Render() writes the Prometheus text format.
class Metrics {
public:
    // The paths a request is counted under; anything else counts as "static" (web files) or "other".
    static constexpr std::array<std::string_view, 9> Paths = {"/inapp/u.php",
                                                              "/inapp/updatedb.php",
                                                              "/inapp/toplist.php",
                                                              "/inapp/getrank.php",
                                                              "/healthz",
                                                              "/metrics",
                                                              "/inapp/progress.php",
                                                              "static",
                                                              "other"};
    static constexpr std::array<int, 15> Statuses = {200, 301, 304, 400, 403, 404, 405, 413,
                                                     422, 426, 429, 431, 500, 503, 0};
    // Upper bounds of the latency buckets, in seconds: uploads wait for the disk, reads do not.
    static constexpr std::array<double, 12> CommitBuckets = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02,
                                                             0.05,   0.1,   0.25,  0.5,   1.0,  5.0};
    static constexpr std::array<double, 12> ReadBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.002, 0.005,
                                                           0.01,   0.025,   0.05,   0.1,   0.5,   1.0};
    // The first five are rate limits; then what a request asked that the board refuses.
    enum class Refusal {
        Address = 0,
        Id = 1,
        NewIds = 2,
        ScoreJump = 3,
        NewIdsTotal = 4,
        NotOwner = 5,        // 403: an upload for a bound id without its secret
        BadUpload = 6,       // 400
        BadRankRequest = 7,  // 400
        Count
    };

    void CountRequest(std::string_view pathLabel, int status);
    void ObserveCommit(double seconds) { commits_.Observe(seconds); }
    // A top-list or own-rank request, from the server reading it to its answer being ready.
    void ObserveRead(double seconds) { reads_.Observe(seconds); }
    void CountRefusal(Refusal kind) { ++refusals_[static_cast<size_t>(kind)]; }
    void CountStoreError() { ++storeErrors_; }
    // A progress event judged, by its verdict's word, and how long its replay took.
    static constexpr std::array<std::string_view, 9> Verdicts = {
        "accepted", "duplicate",   "malformed",      "other-content", "out-of-order",
        "too-fast", "not-allowed", "changed-result", "other"};
    void CountVerdict(std::string_view verdict);
    void ObserveReplay(double seconds) { replays_.Observe(seconds); }
    uint64_t VerdictCount(std::string_view verdict) const;

    // idleConnections: HttpFront::IdleConnections(). players: nullopt when the store could not
    // say. storeBackgroundFailures: the store's own work that failed
    // (LeaderboardStore::BackgroundFailures).
    std::string Render(const FrontStats& front, uint64_t idleConnections, std::optional<uint64_t> players,
                       uint64_t storeBackgroundFailures, uint64_t logLinesSuppressed) const;

    uint64_t Requests(std::string_view pathLabel, int status) const;
    uint64_t Refusals(Refusal kind) const { return refusals_[static_cast<size_t>(kind)].load(); }
    uint64_t StoreErrors() const { return storeErrors_.load(); }

private:
    static size_t PathIndex(std::string_view label);
    static size_t StatusIndex(int status);

    struct Histogram {
        static constexpr size_t MaxBuckets = 16;
        std::span<const double> bounds;  // at most MaxBuckets - 1, rising
        std::array<std::atomic<uint64_t>, MaxBuckets> buckets{};
        std::atomic<uint64_t> count{0};
        std::atomic<uint64_t> micros{0};

        void Observe(double seconds);
        void Render(std::string& out, const char* name, const char* help) const;
    };
    static_assert(CommitBuckets.size() < Histogram::MaxBuckets && ReadBuckets.size() < Histogram::MaxBuckets);

    std::array<std::array<std::atomic<uint64_t>, Statuses.size()>, Paths.size()> requests_{};
    Histogram commits_{CommitBuckets};
    Histogram reads_{ReadBuckets};
    Histogram replays_{ReadBuckets};
    std::array<std::atomic<uint64_t>, Verdicts.size()> verdicts_{};
    std::array<std::atomic<uint64_t>, static_cast<size_t>(Refusal::Count)> refusals_{};
    std::atomic<uint64_t> storeErrors_{0};
};

}  // namespace dh
