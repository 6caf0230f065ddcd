#pragma once
// The leaderboard's side of verified progress: takes one progress event (game/common/
// ProgressEvent.h) of a player and, when it holds, advances that player's progress exactly as the
// game did, by running the game's own rules on it: a battle through the real battle scene and
// its end-of-battle components (experience and levels, the card of a win, the battle counts, the
// case drop, secret fighters), a case through the rule the case screen draws with. What it
// refuses leaves the progress as it was.
//
// The progress it returns is one opaque text per player, which the server keeps and hands back
// with the next event: the progress keys after the last accepted event, the score of the
// starting point (the baseline), the last accepted number and its time.
//
// Headless (no window, sound, network or drawing) and linkable by the server. Each instance owns
// a runtime with the content loaded once; use one instance per thread (runtimes are per thread).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dh {

enum class EventVerdict {
    Accepted,
    Malformed,      // not a well-formed event text, or a start snapshot out of shape
    OtherContent,   // made with another content version: the game needs an update
    Duplicate,      // number already accepted (a retry after a lost answer): nothing to do
    OutOfOrder,     // number below the last accepted one (Duplicate is number == last)
    TooFast,        // more battle time than wall time since the previous event (+ tolerance),
                    // or fought in the future (past a tolerance)
    NotAllowed,     // a fighter not owned, a level not open, levels/stats/seed not the server's,
                    // an opponent that is not the seed's draw (nor, for the outcome window's
                    // rematch, the last battle's opponent on the same level)
    ChangedResult,  // the replay gives another result / the case another character
};
// "accepted", "malformed", "other-content", "duplicate", "out-of-order", "too-fast",
// "not-allowed", "changed-result" (used in logs and answers).
const char* VerdictName(EventVerdict verdict);

struct EventOutcome {
    EventVerdict verdict = EventVerdict::Malformed;
    std::string reason;            // one line for the log
    std::string progress;          // the progress after the event (Accepted only)
    std::uint64_t lastNumber = 0;  // the last accepted number after this call
    int verifiedScore = 0;         // VerifiedScore of the progress after the call
};

// The wall-time check: a battle's time (its frames at the battle's fixed step) may exceed the
// wall time since the previous accepted event by this much, which covers the clock's whole
// seconds at both ends and a small clock correction between two battles.
inline constexpr std::int64_t kBattleTimeToleranceSeconds = 5;
// An event may be stamped this far past the server's clock (a device clock a little fast).
inline constexpr std::int64_t kFutureToleranceSeconds = 300;

class ProgressReplay {
public:
    // Loads the content once; ContentVersion() is empty when it could not be loaded.
    explicit ProgressReplay(const std::string& contentDir);
    ~ProgressReplay();
    ProgressReplay(const ProgressReplay&) = delete;
    ProgressReplay& operator=(const ProgressReplay&) = delete;

    const std::string& ContentVersion() const;
    // Whether the times are checked (on by default, and always on a server): off only to replay
    // what a run faster than real time made (the attract mode at full speed, tests).
    void CheckWallTime(bool check);

    // `progress`: the server's text for this id, empty when it has none; then `start` (the
    // game's snapshot) is the starting point, and an empty `start` means a fresh save.
    // `now`: the server's unix seconds (an event fought in the future beyond
    // kFutureToleranceSeconds is refused as TooFast).
    EventOutcome Apply(std::string_view id, std::string_view progress, std::string_view start,
                       std::string_view eventText, std::int64_t now);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The score of the progress (the leaderboard score rule) less the score of its starting point;
// 0 for an empty or malformed text.
int VerifiedScore(std::string_view progress);

}  // namespace dh
