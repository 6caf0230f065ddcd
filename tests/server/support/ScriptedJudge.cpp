/*
 * Judges scripted events by plain text rules, so that a test can bring about each verdict. Judge
 * parses the stored progress, then the event, and checks content, number and cheat mark in that
 * order; only an event that passes them all yields new progress text. Nothing is remembered
 * between calls: the caller passes back the progress it was last given.
 */
#include "support/ScriptedJudge.h"

#include <charconv>
#include <chrono>
#include <sstream>
#include <thread>

namespace dh::test {

namespace {

struct Progress {
    int events = 0;
    int score = 0;
    uint64_t last = 0;
};

// Empty text is a fresh start and leaves the zeros in place. Otherwise the three labels and
// numbers must come in order: "events 2 score 30 last 5" reads as 2, 30 and 5. On false, out may
// be partly filled.
bool ReadProgress(std::string_view text, Progress& out) {
    if (text.empty()) {
        return true;
    }
    std::istringstream in{std::string(text)};
    std::string events;
    std::string score;
    std::string last;
    return static_cast<bool>(in >> events >> out.events >> score >> out.score >> last >> out.last) &&
           events == "events" && score == "score" && last == "last";
}

// Must write exactly the shape ReadProgress accepts, as the next event is judged against this
// text.
std::string Text(const Progress& progress) {
    return "events " + std::to_string(progress.events) + " score " + std::to_string(progress.score) +
           " last " + std::to_string(progress.last);
}

}  // namespace

int ScriptedJudge::ScoreOf(std::string_view progress) {
    Progress read;
    return ReadProgress(progress, read) ? read.score : 0;
}

// Every call of the maker gives a new judge with the same delay; the error string is never set,
// since making one cannot fail here.
ProgressJudgeMaker ScriptedJudge::Maker(int delayMicros) {
    return [delayMicros](std::string&) -> std::unique_ptr<ProgressJudge> {
        auto judge = std::make_unique<ScriptedJudge>();
        judge->delayMicros_ = delayMicros;
        return judge;
    };
}

JudgedEvent ScriptedJudge::Judge(std::string_view, std::string_view progressText, std::string_view start,
                                 std::string_view event, int64_t) {
    if (delayMicros_ > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros_));
    }
    JudgedEvent judged;
    Progress progress;
    bool fresh = progressText.empty();
    if (!ReadProgress(progressText, progress)) {
        judged.verdict = "malformed";
        judged.reason = "the stored progress is out of shape";
        return judged;
    }
    // Filled in before the checks, so that refusals and duplicates too report where the player
    // stands.
    judged.lastNumber = progress.last;
    judged.verifiedScore = progress.score;
    auto refuse = [&](const char* verdict) {
        judged.kind = JudgedEvent::Kind::Refused;
        judged.verdict = verdict;
        judged.reason = std::string(verdict) + " in the test's own words";
        return judged;
    };
    std::istringstream in{std::string(event)};
    std::string number;
    std::string content;
    int points = 0;
    std::string extra;
    if (!(in >> number >> content >> points) || points < 0) {
        return refuse("malformed");
    }
    in >> extra;
    // The start is looked at only for the first event; once there is progress, even a broken one
    // passes.
    if (fresh && start == "broken") {
        return refuse("malformed");
    }
    // Comes before the number is parsed, so an event of other content gets this verdict even when
    // its number is malformed.
    if (content != content_) {
        judged.kind = JudgedEvent::Kind::OtherContent;
        judged.verdict = "other-content";
        return judged;
    }
    uint64_t n = progress.last + 1;
    if (number != "next") {
        // The whole word must be digits: "7x" stops at the x and is refused.
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (ec != std::errc() || end != number.data() + number.size()) {
            return refuse("malformed");
        }
    }
    // Only the last number is compared. After 5, another 5 is a duplicate and 4 is out of order,
    // while 9 is accepted, gap and all. Fresh progress has last 0, so an event numbered 0 counts
    // as a duplicate.
    if (n == progress.last) {
        judged.kind = JudgedEvent::Kind::Duplicate;
        judged.verdict = "duplicate";
        return judged;
    }
    if (n < progress.last) {
        return refuse("out-of-order");
    }
    if (extra == "cheat") {
        return refuse("changed-result");
    }
    // The baseline is taken on trust but counted zero: only what is won from it counts.
    (void)start;
    // Progress changes only from here on. "events 2 score 30 last 5" with "next c0ffee 10" becomes
    // "events 3 score 40 last 6".
    progress.events += 1;
    progress.score += points;
    progress.last = n;
    judged.kind = JudgedEvent::Kind::Accepted;
    judged.verdict = "accepted";
    judged.progress = Text(progress);
    judged.lastNumber = n;
    judged.verifiedScore = progress.score;
    return judged;
}

}  // namespace dh::test
