/*
 * Turns events into counter increments and, on request, writes the counters out as Prometheus
 * text. Counting maps a label, status or verdict to a slot in a fixed table; a value the table
 * doesn't list falls into the last slot, so the catch-all entry has to stay last in each of those
 * tables. Latencies go through Histogram, which keeps separate bucket counts and adds them up only
 * when rendered. Metrics::Render combines these tables with figures its caller passes in. It loads
 * the counters one by one while other threads may still be counting, so the text is not a snapshot
 * of a single instant.
 */
#include "Metrics.h"

#include <cstdio>
#include <iterator>

namespace dh {

// An unlisted label gets the index of "other", so the result is always a valid row of requests_.
size_t Metrics::PathIndex(std::string_view label) {
    for (size_t i = 0; i < Paths.size(); ++i) {
        if (Paths[i] == label) {
            return i;
        }
    }
    return Paths.size() - 1;
}

// The loop stops before the last entry, the 0 that stands for every unlisted status: 404 gives
// index 5, while 418 runs through and gives 14.
size_t Metrics::StatusIndex(int status) {
    for (size_t i = 0; i + 1 < Statuses.size(); ++i) {
        if (Statuses[i] == status) {
            return i;
        }
    }
    return Statuses.size() - 1;
}

// Relaxed order is enough because each counter stands alone: no reader infers from one count that
// other data has been written.
void Metrics::CountRequest(std::string_view pathLabel, int status) {
    requests_[PathIndex(pathLabel)][StatusIndex(status)].fetch_add(1, std::memory_order_relaxed);
}

// Uses the same mapping as CountRequest, so asking for an unlisted status returns the shared count
// of all unlisted ones under that path.
uint64_t Metrics::Requests(std::string_view pathLabel, int status) const {
    return requests_[PathIndex(pathLabel)][StatusIndex(status)].load();
}

// Stops at the last entry without comparing it, so an unknown word is counted as "other".
void Metrics::CountVerdict(std::string_view verdict) {
    size_t i = 0;
    while (i + 1 < Verdicts.size() && Verdicts[i] != verdict) {
        ++i;
    }
    verdicts_[i].fetch_add(1, std::memory_order_relaxed);
}

// Unlike CountVerdict, an unknown word is not mapped to "other" here: it reads as 0, even if
// events with that word were counted there.
uint64_t Metrics::VerdictCount(std::string_view verdict) const {
    for (size_t i = 0; i < Verdicts.size(); ++i) {
        if (Verdicts[i] == verdict) {
            return verdicts_[i].load();
        }
    }
    return 0;
}

// Picks the first bucket whose upper bound is at least `seconds`, so a value equal to a bound
// belongs to that bound. With CommitBuckets, 0.003 passes 0.0005, 0.001 and 0.002 and lands in
// bucket 3 (0.005); 7.0 passes all twelve and lands in bucket 12, the one without a bound. That
// extra slot is why there must be fewer bounds than MaxBuckets.
void Metrics::Histogram::Observe(double seconds) {
    size_t bucket = 0;
    while (bucket < bounds.size() && seconds > bounds[bucket]) {
        ++bucket;
    }
    buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    count.fetch_add(1, std::memory_order_relaxed);
    // The sum is kept in whole microseconds so that an integer atomic can hold it; the fraction of
    // a microsecond is dropped.
    micros.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void Metrics::Histogram::Render(std::string& out, const char* name, const char* help) const {
    out += std::string("# HELP ") + name + " " + help + "\n";
    out += std::string("# TYPE ") + name + " histogram\n";
    uint64_t cumulative = 0;
    const size_t n = bounds.size();
    for (size_t b = 0; b <= n; ++b) {
        // Observe raises one bucket, but the format wants each `le` bucket to include all smaller
        // ones: stored counts of 2, 0, 1 are written as 2, 2, 3.
        cumulative += buckets[b].load();
        char bound[32];
        // The last round has b == n, past the end of bounds, so 0.0 is formatted as a filler and
        // "+Inf" is written in its place.
        std::snprintf(bound, sizeof bound, "%g", b < n ? bounds[b] : 0.0);
        out += std::string(name) + "_bucket{le=\"" + (b < n ? bound : "+Inf") + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    char sum[32];
    // Back from microseconds to seconds: 1500000 is written as 1.500000.
    std::snprintf(sum, sizeof sum, "%.6f", micros.load() / 1e6);
    out += std::string(name) + "_sum " + sum + "\n";
    out += std::string(name) + "_count " + std::to_string(count.load()) + "\n";
}

// Each metric is written as one block, its HELP and TYPE lines followed directly by its samples,
// as the format requires; a new sample belongs inside its metric's block.
std::string Metrics::Render(const FrontStats& front, uint64_t idleConnections,
                            std::optional<uint64_t> players, uint64_t storeBackgroundFailures,
                            uint64_t logLinesSuppressed) const {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    auto number = [](uint64_t value) { return std::to_string(value); };

    line("# HELP duelhall_requests_total Requests answered, by path and status.");
    line("# TYPE duelhall_requests_total counter");
    for (size_t p = 0; p < Paths.size(); ++p) {
        for (size_t s = 0; s < Statuses.size(); ++s) {
            uint64_t count = requests_[p][s].load();
            // Combinations never seen are left out, which keeps the 9 by 15 table from filling the
            // answer with zeros.
            if (count == 0) {
                continue;
            }
            std::string status = Statuses[s] == 0 ? "other" : std::to_string(Statuses[s]);
            // Label values come from the fixed tables, never from request text, so they need no
            // escaping and the number of series stays bounded.
            line("duelhall_requests_total{path=\"" + std::string(Paths[p]) + "\",status=\"" + status +
                 "\"} " + number(count));
        }
    }

    commits_.Render(out, "duelhall_upload_commit_seconds",
                    "Time from an upload's arrival at the store to its commit.");
    reads_.Render(out, "duelhall_read_seconds",
                  "Time from reading a top-list or own-rank request to its answer being ready.");
    replays_.Render(out, "duelhall_replay_seconds",
                    "Time one progress event's replay took on a replay thread.");
    line("# HELP duelhall_progress_events_total Progress events judged, by verdict.");
    line("# TYPE duelhall_progress_events_total counter");
    // Zero counts are written too, so every verdict has a series from the start.
    for (size_t v = 0; v < Verdicts.size(); ++v) {
        line("duelhall_progress_events_total{verdict=\"" + std::string(Verdicts[v]) + "\"} " +
             number(verdicts_[v].load()));
    }

    line("# HELP duelhall_open_connections Connections open now.");
    line("# TYPE duelhall_open_connections gauge");
    line("duelhall_open_connections " + number(front.openConnections.load()));
    line("# HELP duelhall_idle_connections Open connections waiting for a request (closed first at a cap).");
    line("# TYPE duelhall_idle_connections gauge");
    line("duelhall_idle_connections " + number(idleConnections));
    line("# HELP duelhall_connections_total Connections accepted.");
    line("# TYPE duelhall_connections_total counter");
    line("duelhall_connections_total " + number(front.acceptedConnections.load()));
    line("# HELP duelhall_connections_refused_total Connections closed at once, by the cap they hit.");
    line("# TYPE duelhall_connections_refused_total counter");
    line("duelhall_connections_refused_total{cap=\"per_address\"} " + number(front.refusedPerAddress.load()));
    line("duelhall_connections_refused_total{cap=\"total\"} " + number(front.refusedTotal.load()));
    line("# HELP duelhall_connections_deadline_total Connections closed for sending or reading too slowly.");
    line("# TYPE duelhall_connections_deadline_total counter");
    line("duelhall_connections_deadline_total " + number(front.deadlineClosed.load()));
    line(
        "# HELP duelhall_connections_closed_total Connections the server closed before the client did, by "
        "reason (bad_request, headers_too_large and body_too_large after a 400).");
    line("# TYPE duelhall_connections_closed_total counter");
    // Pointers, because atomics cannot be copied into the table. Several of these counters also
    // appear under metrics of their own, such as deadlineClosed and refusedTotal, so adding those
    // metrics to this one would count the same connections twice.
    const std::pair<const char*, const std::atomic<uint64_t>*> closes[] = {
        {"bad_request", &front.malformed},
        {"headers_too_large", &front.headersTooLarge},
        {"body_too_large", &front.bodyTooLarge},
        {"deadline", &front.deadlineClosed},
        {"idle", &front.idleClosed},
        {"evicted_idle", &front.evicted},
        {"unread_answers", &front.unreadAnswers},
        {"cap_per_address", &front.refusedPerAddress},
        {"cap_total", &front.refusedTotal},
        {"fd_exhausted", &front.descriptorExhausted},
    };
    for (const auto& [reason, count] : closes) {
        line(std::string("duelhall_connections_closed_total{reason=\"") + reason + "\"} " +
             number(count->load()));
    }
    line("# HELP duelhall_fd_exhausted_total Accepts that failed for want of file descriptors.");
    line("# TYPE duelhall_fd_exhausted_total counter");
    line("duelhall_fd_exhausted_total " + number(front.descriptorExhausted.load()));

    // With no answer from the store the metric is left out, since a 0 would read as an empty
    // board.
    if (players) {
        line("# HELP duelhall_players Players on the board.");
        line("# TYPE duelhall_players gauge");
        line("duelhall_players " + number(*players));
    }
    line("# HELP duelhall_rate_limited_total Requests refused by a limit, by limit.");
    line("# TYPE duelhall_rate_limited_total counter");
    // Indexed by Refusal, so the words must follow the enum's order. The assertion below catches a
    // missing word but not two swapped ones.
    const char* kinds[] = {"address",       "id",        "new_ids",    "score_jump",
                           "new_ids_total", "not_owner", "bad_upload", "bad_rank_request"};
    static_assert(std::size(kinds) == static_cast<size_t>(Refusal::Count));
    // NotOwner is 5, so kinds 0 to 4 are written as limits and 5 to 7 as refused requests. A new
    // limit has to go before NotOwner, in the enum and in `kinds` alike, to be reported as one.
    constexpr size_t RateLimits = static_cast<size_t>(Refusal::NotOwner);
    for (size_t k = 0; k < RateLimits; ++k) {
        line(std::string("duelhall_rate_limited_total{limit=\"") + kinds[k] + "\"} " +
             number(refusals_[k].load()));
    }
    line(
        "# HELP duelhall_requests_refused_total Requests refused for what they asked, by reason: not_owner "
        "(403, an upload for a bound id that does not prove its secret), bad_upload and bad_rank_request "
        "(400). Limits are counted in duelhall_rate_limited_total, connections in "
        "duelhall_connections_closed_total.");
    line("# TYPE duelhall_requests_refused_total counter");
    for (size_t k = RateLimits; k < refusals_.size(); ++k) {
        line(std::string("duelhall_requests_refused_total{reason=\"") + kinds[k] + "\"} " +
             number(refusals_[k].load()));
    }
    line("# HELP duelhall_store_errors_total Requests answered 503 because the store failed.");
    line("# TYPE duelhall_store_errors_total counter");
    line("duelhall_store_errors_total " + number(storeErrors_.load()));
    line(
        "# HELP duelhall_store_background_failures_total Work of the store's own that failed and is "
        "tried again (folding the upload log into the table).");
    line("# TYPE duelhall_store_background_failures_total counter");
    line("duelhall_store_background_failures_total " + number(storeBackgroundFailures));
    line(
        "# HELP duelhall_log_lines_suppressed_total Warning and error lines left out by the log's rate "
        "limit.");
    line("# TYPE duelhall_log_lines_suppressed_total counter");
    line("duelhall_log_lines_suppressed_total " + number(logLinesSuppressed));
    return out;
}

}  // namespace dh
