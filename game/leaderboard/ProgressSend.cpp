#include "game/leaderboard/ProgressSend.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "game/common/BattleRecordQueue.h"
#include "game/common/SavedData.h"
#include "game/leaderboard/IDSystem.h"
#include "game/leaderboard/LBServerAddress.h"
#include "game/leaderboard/LBServerText.h"
#include "game/leaderboard/ProgressRun.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

namespace {

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

template <class Number>
bool ReadNumber(std::string_view word, Number& value) {
    if (word.empty() || word.front() < '0' || word.front() > '9')
        return false;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

// "<number> <score>" from the answer's words after the first `skip`.
bool ReadNumberAndScore(const std::vector<std::string_view>& words, std::size_t skip,
                        ProgressAnswer& answer) {
    return words.size() == skip + 2 && ReadNumber(words[skip], answer.number) &&
           ReadNumber(words[skip + 1], answer.verifiedScore);
}

}  // namespace

// --- the queue

int ProgressOutbox::Count() {
    return BattleRecordQueue(store_).Count();
}

std::optional<ProgressOutbox::Event> ProgressOutbox::Oldest() {
    std::optional<BattleRecordQueue::Entry> entry = BattleRecordQueue(store_).Oldest();
    if (!entry)
        return std::nullopt;
    return Event{entry->event.number, std::move(entry->text)};
}

void ProgressOutbox::RemoveOldest() {
    BattleRecordQueue(store_).RemoveOldest();
}

// --- the answers

ProgressAnswer ProgressAnswer::Read(const HttpResponse& response) {
    ProgressAnswer answer;
    answer.retryAfterSeconds = response.retryAfterSeconds;
    using Outcome = HttpResponse::Outcome;
    if (response.outcome == Outcome::ConnectionFailure || response.outcome == Outcome::Pending) {
        answer.kind = Kind::Unreachable;
        answer.detail = response.error;
        return answer;
    }
    const std::vector<std::string_view> words = Words(response.body);
    const std::string_view first = words.empty() ? std::string_view() : words[0];
    answer.detail = "status " + std::to_string(response.status);
    switch (response.status) {
        case 200:
            if (first == "accepted" && ReadNumberAndScore(words, 1, answer))
                answer.kind = Kind::Accepted;
            else if (first == "duplicate" && ReadNumberAndScore(words, 1, answer))
                answer.kind = Kind::Duplicate;
            break;
        case 422:
            if (first == "refused" && words.size() == 4 && ReadNumberAndScore(words, 2, answer)) {
                answer.kind = Kind::Refused;
                answer.verdict = LBServerText::Shortened(words[1]);
            }
            break;
        case 426:
            answer.kind = Kind::NeedsUpdate;
            answer.detail = words.size() >= 2 && first == "update" ? LBServerText::Shortened(words[1]) : "";
            break;
        case 403:
            answer.kind = Kind::NotOwner;
            break;
        case 404:
        case 405:
            // A board from before replayed battles: it has no such request (a board that also
            // serves the game's page takes the POST for one to a file).
            answer.kind = Kind::NotServed;
            break;
        case 429:
        case 503:
            answer.kind = Kind::Busy;
            break;
        default:
            break;
    }
    return answer;
}

// --- the sending

void ProgressSend::SendQueued() {
    // A new screen or a battle just fought is a moment to try again at once after a failure of
    // the network (which may have come back), but not before a wait the board itself asked for.
    if (Scene* scene = GetScene()) {
        ProgressRun& run = ProgressRun::Of(*scene);
        if (!run.boardAskedWait)
            run.retryAt = 0;
    }
    if (!sending_)
        StartSequence(SendQueuedSequence());
}

Sequence ProgressSend::SendQueuedSequence() {
    if (sending_)
        co_return;
    sending_ = true;
    PreferenceStore& prefs = Runtime::Current().Prefs();
    ProgressRun& run = ProgressRun::Of(*GetScene());
    ProgressOutbox outbox(prefs);
    // As for the rank: a profile this run cannot keep is no player of the board.
    if (prefs.Keeps() != PreferenceStore::Keeping::Saved || outbox.Count() == 0) {
        sending_ = false;
        co_return;
    }
    const std::string id = prefs.ReadString(saved::kId);
    const std::string secret = IDSystem::Secret(prefs);
    if (id.empty() || secret.empty()) {
        Log::Write("leaderboard: no id or no secret for it; the battles waiting are not sent");
        sending_ = false;
        co_return;
    }
    const std::string url = LBServerAddress::UrlFor("/inapp/progress.php");
    if (run.nextWait <= 0)
        run.nextWait = kFirstRetrySeconds;

    while (!run.Stopped()) {
        if (run.retryAt > Time::Now())
            co_await WaitUntil([&run] { return Time::Now() >= run.retryAt; });
        std::optional<ProgressOutbox::Event> event = outbox.Oldest();
        if (!event)
            break;
        HttpClient::FormFields fields = {{"id", id}, {"secret", secret}, {"event", event->text}};
        // Until the board has taken one of this save's events it needs to know where the save
        // started from; it has answered with a verified score once it has.
        if (prefs.TypeOf(saved::kVerifiedScore) == PreferenceStore::KeyType::Absent)
            fields.emplace_back("start", prefs.ReadString(saved::kProgressStart));
        std::shared_ptr<HttpRequest> request = Runtime::Current().Http().PostForm(url, fields);
        co_await request;
        const ProgressAnswer answer = ProgressAnswer::Read(request->Response());
        const std::string which = "event " + std::to_string(event->number);
        using Kind = ProgressAnswer::Kind;

        const bool reached = answer.kind != Kind::Unreachable;
        if (run.offline != !reached)
            ++run.changes;
        run.offline = !reached;
        if (answer.kind == Kind::Accepted || answer.kind == Kind::Duplicate || answer.kind == Kind::Refused) {
            run.nextWait = kFirstRetrySeconds;
            run.boardAskedWait = false;
            // The oldest is the one just sent (nothing else takes events off the queue), and a
            // duplicate also covers those after it up to the board's last number.
            outbox.RemoveOldest();
            if (answer.kind == Kind::Duplicate) {
                while (std::optional<ProgressOutbox::Event> next = outbox.Oldest()) {
                    if (next->number > answer.number)
                        break;
                    outbox.RemoveOldest();
                }
            }
            if (answer.kind == Kind::Refused) {
                Log::Write("leaderboard: the board refused " + which + ": " + answer.verdict +
                           "; it is dropped and the next one is sent");
            } else {
                Log::Write("leaderboard: the board took " + which + " (" +
                           (answer.kind == Kind::Accepted ? "accepted" : "had it already") +
                           "); verified score " + std::to_string(answer.verifiedScore));
            }
            // A refusal before the board has taken anything of this save tells a score of nothing.
            if (answer.kind != Kind::Refused || answer.number > 0)
                prefs.WriteInt(saved::kVerifiedScore, answer.verifiedScore);
            ++run.changes;
            continue;
        }
        if (answer.kind == Kind::NeedsUpdate) {
            Log::Write("leaderboard: the board replays battles of another content version (" + answer.detail +
                       "); the game needs an update, and nothing more is sent this run");
            run.Stop(ProgressRun::Notice::NeedsUpdate);
        } else if (answer.kind == Kind::NotOwner) {
            Log::Write("leaderboard: the board does not take this save's battles (403): the id " +
                       IDSystem::ForLog(id) +
                       " belongs to another save's secret; nothing more is sent this run");
            run.Stop(ProgressRun::Notice::NotOwner);
        } else if (answer.kind == Kind::NotServed) {
            Log::Write("leaderboard: the board does not replay battles (" + answer.detail +
                       "); they stay in the save");
            run.Stop(ProgressRun::Notice::None);
        } else {
            // Busy, out of reach, or an answer of no known shape: the same event again later.
            double wait = run.nextWait;
            run.boardAskedWait = answer.kind == Kind::Busy && answer.retryAfterSeconds >= 0;
            if (run.boardAskedWait)
                wait = std::clamp(double(answer.retryAfterSeconds), 1.0, kLongestAskedWaitSeconds);
            else
                run.nextWait = std::min(run.nextWait * 2, kLongestRetrySeconds);
            run.retryAt = Time::Now() + wait;
            Log::Write("leaderboard: " + which + " was not taken (" + answer.detail + "); trying again in " +
                       std::to_string(int(wait)) + " s");
        }
        ++run.changes;
    }
    sending_ = false;
}

}  // namespace dh
