#pragma once
// Sends the progress events waiting in the save to the leaderboard, which replays each one and
// answers with the score it computed. One event per request, oldest first, the next only after
// the answer to the one before; the events' own order is what the board checks. It runs in the
// main menu (with the rank upload) and once a battle's outcome is shown, never while a fight is
// on, and it never holds up a frame: it is a timed sequence that waits for its requests.
//
// What an answer does: the event is dropped once the board has taken it ("accepted", or a
// "duplicate" of one it has), or refused it for good ("refused", logged with the board's verdict:
// sending it again would give the same verdict). Anything else keeps the queue as it is: a board
// that needs a newer game (426) or does not take this save's id (403) is not asked again this run
// and the player is told once (ProgressNotice); a busy board (429, 503) is asked again after the
// wait it names, and a board out of reach after a wait that doubles with every failure, or at
// once when a screen opens or a battle ends (the network may be back). The
// answers change nothing else of the save than the events sent and the verified score.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class PreferenceStore;
struct HttpResponse;

// The events of the save's queue as the sender sees them: the event's number and its text.
class ProgressOutbox {
public:
    struct Event {
        std::uint64_t number = 0;
        std::string text;
    };

    explicit ProgressOutbox(PreferenceStore& store) : store_(store) {}
    int Count();
    std::optional<Event> Oldest();
    void RemoveOldest();

private:
    PreferenceStore& store_;
};

// What the board said to one upload.
struct ProgressAnswer {
    enum class Kind {
        Accepted,     // 200 "accepted <number> <verifiedScore>"
        Duplicate,    // 200 "duplicate <lastNumber> <verifiedScore>"
        Refused,      // 422 "refused <verdict> <lastNumber> <verifiedScore>"
        NeedsUpdate,  // 426 "update <serverContentVersion>"
        NotOwner,     // 403: the id is bound to another save's secret
        NotServed,    // 404, 405: a board that does not replay battles
        Busy,         // 429 or 503
        Unreachable,  // no answer at all
        Unreadable,   // an answer of none of these shapes
    };
    Kind kind = Kind::Unreadable;
    std::uint64_t number = 0;  // Accepted: the event's; Duplicate, Refused: the board's last
    int verifiedScore = 0;     // Accepted, Duplicate, Refused
    std::string verdict;       // Refused
    std::string detail;        // NeedsUpdate: the board's content version; else what failed
    long retryAfterSeconds = -1;

    static ProgressAnswer Read(const HttpResponse& response);
};

class ProgressSend : public Component {
public:
    // The first wait after a board out of reach, and the longest.
    static constexpr double kFirstRetrySeconds = 5;
    static constexpr double kLongestRetrySeconds = 300;
    // A Retry-After beyond this is taken as this: a wrong header must not silence the game for
    // days.
    static constexpr double kLongestAskedWaitSeconds = 3600;

    // Starts sending unless this component sends already; a wait after a network failure ends
    // now, one the board asked for does not.
    void SendQueued();
    Sequence SendQueuedSequence();

    bool Sending() const { return sending_; }

private:
    bool sending_ = false;
};

}  // namespace dh
