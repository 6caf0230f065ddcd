/*
 * Tallies refusals by kind and by who was refused, and turns them into one summary line. Count()
 * feeds the tallies, and MaybeWrite() decides when a summary is due and logs what TakeSummary()
 * builds. TakeSummary() adds what the front's running counters gained since the last look. The
 * mutex guards the tallies and the last-seen values, while the due time is an atomic of its own.
 */
#include "RefusalLog.h"

#include "ServerLog.h"

namespace dh {

namespace {

// Indexed by Kind, so the order here and in WhoWord must follow the enum.
constexpr const char* What[] = {
    "requests over the per-address limit",
    "uploads over the per-id limit",
    "new players over the per-address limit",
    "new players over the limit for all",
    "uploads with a score that rose too fast",
    "malformed uploads",
    "malformed own-rank requests",
    "uploads that did not prove the id's owner",
};
constexpr const char* WhoWord[] = {"from", "for id", "from", "from", "for id", "from", "from", "for id"};
static_assert(std::size(What) == static_cast<size_t>(RefusalLog::Kind::Count));

}  // namespace

RefusalLog::RefusalLog(Clock::duration interval)
    : interval_(interval), nextAt_((Clock::now() + interval).time_since_epoch().count()) {}

void RefusalLog::Count(Kind kind, std::string_view who) {
    std::lock_guard lock(mutex_);
    Tally& tally = tallies_[static_cast<size_t>(kind)];
    ++tally.count;
    auto it = tally.byWho.find(std::string(who));
    // Once MaxNamed names are held, a new one raises only the total. This bounds the memory, and
    // the named counts may then add up to less than the total.
    if (it != tally.byWho.end()) {
        ++it->second;
    } else if (tally.byWho.size() < MaxNamed) {
        tally.byWho.emplace(std::string(who), 1);
    }
}

void RefusalLog::MaybeWrite(const FrontStats& front, Clock::time_point now) {
    // Several threads may find the summary due at once. The exchange succeeds for one of them and
    // the others return. The next due time runs from now, not from the missed one.
    Clock::rep due = nextAt_.load(std::memory_order_relaxed);
    if (now.time_since_epoch().count() < due ||
        !nextAt_.compare_exchange_strong(due, (now + interval_).time_since_epoch().count(),
                                         std::memory_order_relaxed)) {
        return;
    }
    std::string summary = TakeSummary(front);
    if (!summary.empty()) {
        ServerLog::Warn(summary);
    }
}

std::string RefusalLog::TakeSummary(const FrontStats& front) {
    std::lock_guard lock(mutex_);
    std::string parts;
    auto add = [&](uint64_t count, const std::string& what) {
        if (count > 0) {
            parts += (parts.empty() ? "" : "; ") + std::to_string(count) + " " + what;
        }
    };
    for (size_t k = 0; k < tallies_.size(); ++k) {
        Tally& tally = tallies_[k];
        std::string most;
        uint64_t mostCount = 0;
        for (const auto& [who, count] : tally.byWho) {
            if (count > mostCount) {
                most = who;
                mostCount = count;
            }
        }
        // With three refusals for address a and one for b this gives "4 requests over the
        // per-address limit (most from a: 3)".
        add(tally.count,
            std::string(What[k]) + (most.empty() ? ""
                                                 : " (most " + std::string(WhoWord[k]) + " " + most + ": " +
                                                       std::to_string(mostCount) + ")"));
        tally = Tally{};
    }
    // The front's counters are not reset here, so the last value seen is subtracted: 5 and then 7
    // report 5 and then 2.
    auto delta = [](uint64_t now, uint64_t& seen) {
        uint64_t difference = now - seen;
        seen = now;
        return difference;
    };
    add(delta(front.malformed.load(), seen_.badRequests), "connections sent malformed requests");
    add(delta(front.headersTooLarge.load(), seen_.headersTooLarge), "requests had headers too large");
    add(delta(front.bodyTooLarge.load(), seen_.bodyTooLarge), "requests had bodies too large");
    add(delta(front.deadlineClosed.load(), seen_.deadline), "connections were too slow");
    add(delta(front.unreadAnswers.load(), seen_.unreadAnswers), "connections did not read their answers");
    add(delta(front.refusedPerAddress.load(), seen_.capPerAddress), "connections over the per-address cap");
    add(delta(front.refusedTotal.load(), seen_.capTotal), "connections over the cap for all");
    add(delta(front.evicted.load(), seen_.evicted), "idle connections closed to make room");
    // Idle closes are a client's normal end; they are counted on /metrics, not summed up here.
    seen_.idle = front.idleClosed.load();
    return parts.empty() ? std::string() : "refused since the last summary: " + parts;
}

}  // namespace dh
