#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace dh {

// What the server learns from replaying one progress event against the player's verified
// progress, in the words the answer and the log use.
struct JudgedEvent {
    enum class Kind {
        Accepted,      // the event replays as claimed: `progress` is the player's new progress
        Duplicate,     // its number was accepted before (a retry after a lost answer)
        OtherContent,  // made with another content version: the game needs an update
        Refused,       // anything else; `verdict` names why
    };
    Kind kind = Kind::Refused;
    std::string verdict;  // "accepted", "duplicate", "malformed", "too-fast", ...: one word
    std::string reason;   // one line for the log
    std::string progress;
    uint64_t lastNumber = 0;
    int verifiedScore = 0;
};

// Replays progress events with the game's own rules. One instance serves one thread at a time
// (the replay owns the game's runtime and content), so the server gives each replay thread its own.
class ProgressJudge {
public:
    virtual ~ProgressJudge() = default;
    // The content version this replay decides with (what a game of another version is told).
    virtual const std::string& ContentVersion() const = 0;
    // `progress`: the server's text for the id ("" for none; `start` is then the game's starting
    // point). `now`: the server's unix seconds.
    virtual JudgedEvent Judge(std::string_view id, std::string_view progress, std::string_view start,
                              std::string_view event, int64_t now) = 0;
};

// Makes one judge for a replay thread; nullptr with a reason in error when it cannot (content missing).
using ProgressJudgeMaker = std::function<std::unique_ptr<ProgressJudge>(std::string& error)>;

}  // namespace dh
