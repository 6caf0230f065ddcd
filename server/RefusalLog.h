#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "HttpFront.h"

namespace dh {

// Refused requests and connections, summed up in one log line a minute instead of a warning
// each: a flood of refusals would otherwise fill the log (and the log's own limit would then hide
// the lines that matter). Each kind names the client or id refused most often in that minute.
class RefusalLog {
public:
    using Clock = std::chrono::steady_clock;
    enum class Kind : size_t {
        Address,
        Id,
        NewIds,
        NewIdsTotal,
        ScoreJump,
        BadUpload,
        BadRankRequest,
        NotOwner,
        Count
    };

    explicit RefusalLog(Clock::duration interval = std::chrono::minutes(1));

    // who: the address or id refused, as it may be logged.
    void Count(Kind kind, std::string_view who);

    // Writes the summary when an interval has passed since the last one and anything was refused
    // meanwhile. Cheap when nothing is due: request threads call it as they go.
    void MaybeWrite(const FrontStats& front, Clock::time_point now = Clock::now());

    // The summary of everything since the last one ("" when nothing was refused), starting a new
    // interval. The front's counters are read as they stand and compared with the last look.
    std::string TakeSummary(const FrontStats& front);

private:
    static constexpr size_t MaxNamed = 1024;  // clients tracked by name a kind and interval
    struct Tally {
        uint64_t count = 0;
        std::unordered_map<std::string, uint64_t> byWho;
    };
    struct FrontSeen {
        uint64_t badRequests = 0, headersTooLarge = 0, bodyTooLarge = 0, deadline = 0, idle = 0, evicted = 0,
                 unreadAnswers = 0, capPerAddress = 0, capTotal = 0;
    };

    Clock::duration interval_;
    std::atomic<Clock::rep> nextAt_;
    std::mutex mutex_;
    std::array<Tally, static_cast<size_t>(Kind::Count)> tallies_;
    FrontSeen seen_;
};

}  // namespace dh
