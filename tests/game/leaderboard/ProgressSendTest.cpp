// The sending of the battles waiting in the save: one request at a time, oldest first, and what
// each kind of answer does to the queue, the verified score and the next try. An answer never
// changes anything else of the save.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/common/BattleRecordQueue.h"
#include "game/leaderboard/ProgressRun.h"
#include "game/leaderboard/ProgressSend.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace dh {
namespace {

using test::LeaderboardTestWorld;
using Fields = HttpClient::FormFields;

const std::string kProgressUrl = std::string(LeaderboardTestWorld::Base) + "/inapp/progress.php";

// Event `number`, a battle won.
ProgressEvent Fought(std::uint64_t number) {
    ProgressEvent e;
    e.number = number;
    e.fought = 1800000000 + std::int64_t(number) * 60;
    e.battle.contentVersion = "0123456789abcdef";
    e.battle.seed = 1000 + number;
    e.battle.playerKey = "a_player";
    e.battle.enemyKey = "b_enemy";
    e.battle.inputs = {{3, 0, true}};
    e.battle.result = {BattleResult::Outcome::Won, 600, 10, 0, 9};
    return e;
}

struct SendWorld {
    LeaderboardTestWorld world;
    ProgressSend* send = nullptr;
    std::map<std::string, std::string> before;

    explicit SendWorld(int queued) {
        world.Open("Elsewhere");
        world.prefs.WriteString("_id", "17000000001234");
        world.prefs.WriteString("_idSecret", "0123456789abcdef0123456789abcdef");
        world.prefs.WriteString("_progressStart", "progress 1\ncases 0\nwins 3\nbattles 5\n");
        world.prefs.WriteString("_nickName", "Ace");
        world.prefs.WriteInt("_lbScore", 380);
        for (int i = 0; i < queued; ++i)
            BattleRecordQueue(world.prefs).Append(Fought(17 + std::uint64_t(i)));
        before = Unqueued();
        send = &world.Active().NewObject("ProgressSend").Add<ProgressSend>();
        send->SendQueued();
    }

    // Every key of the save but the queue and the verified score, with its value.
    std::map<std::string, std::string> Unqueued() {
        std::map<std::string, std::string> keys;
        for (const PreferenceStore::Entry& entry : world.prefs.All()) {
            if (entry.key.rfind("_battleRecord", 0) == 0 || entry.key == "_verifiedScore")
                continue;
            keys[entry.key] = entry.stringValue + "/" + std::to_string(entry.intValue);
        }
        return keys;
    }

    int Queued() { return BattleRecordQueue(world.prefs).Count(); }
    // The uploads of battles under way (the menu's rank upload is left alone).
    std::vector<std::shared_ptr<HttpRequest>> Uploads() {
        std::vector<std::shared_ptr<HttpRequest>> uploads;
        for (const auto& request : world.http.Pending()) {
            if (request->Url() == kProgressUrl)
                uploads.push_back(request);
        }
        return uploads;
    }
    std::vector<std::shared_ptr<HttpRequest>> Pending() {
        world.Frames(1);
        return Uploads();
    }
    int Sent() const {
        int count = 0;
        for (const auto& sent : world.http.Sent())
            count += sent.url == kProgressUrl;
        return count;
    }
    static std::string Field(const FakeHttpClient::SentRequest& sent, const std::string& name) {
        for (const auto& [key, value] : sent.fields) {
            if (key == name)
                return value;
        }
        return "(none)";
    }
};

void Answer(HttpRequest& request, long status, std::string body, long retryAfter = -1) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.retryAfterSeconds = retryAfter;
    response.outcome = status >= 400 ? HttpResponse::Outcome::HttpError : HttpResponse::Outcome::Success;
    request.Finish(std::move(response));
}

// Three battles: the first is accepted (sent with the start snapshot, which stops once the board
// has one of this save's events), the second refused (logged with its verdict, dropped, the next
// one sent), the third answered as a duplicate whose last number also covers the one after it.
TEST(ProgressSendTest, SendsOneAtATimeInOrderAndDropsWhatTheBoardTookOrRefused) {
    SendWorld w(4);
    const std::string texts[] = {ProgressEventText(Fought(17)), ProgressEventText(Fought(18)),
                                 ProgressEventText(Fought(19))};

    auto pending = w.Pending();
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_EQ(w.world.http.Sent().size(), 1u);
    const auto& first = w.world.http.Sent()[0];
    EXPECT_EQ(first.url, kProgressUrl);
    EXPECT_EQ(first.fields, (Fields{{"id", "17000000001234"},
                                    {"secret", "0123456789abcdef0123456789abcdef"},
                                    {"event", texts[0]},
                                    {"start", "progress 1\ncases 0\nwins 3\nbattles 5\n"}}));
    w.world.Frames(5);
    EXPECT_EQ(w.world.http.Sent().size(), 1u) << "the next waits for the answer";
    Answer(*pending[0], 200, "accepted 17 120\n");

    pending = w.Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(w.Queued(), 3);
    EXPECT_EQ(w.world.prefs.ReadInt("_verifiedScore"), 120);
    ASSERT_EQ(w.world.http.Sent().size(), 2u);
    EXPECT_EQ(SendWorld::Field(w.world.http.Sent()[1], "event"), texts[1]);
    EXPECT_EQ(SendWorld::Field(w.world.http.Sent()[1], "start"), "(none)");
    Answer(*pending[0], 422, "refused changed-result 17 120");

    pending = w.Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(
        w.world.Logged("leaderboard: the board refused event 18: changed-result; it is dropped and the "
                       "next one is sent"));
    EXPECT_EQ(w.Queued(), 2);
    EXPECT_EQ(SendWorld::Field(w.world.http.Sent()[2], "event"), texts[2]);
    Answer(*pending[0], 200, "duplicate 20 150");

    w.world.Frames(5);
    EXPECT_EQ(w.Queued(), 0);
    EXPECT_EQ(w.world.http.Sent().size(), 3u);
    EXPECT_EQ(w.world.prefs.ReadInt("_verifiedScore"), 150);
    EXPECT_FALSE(w.send->Sending());
    EXPECT_EQ(w.Unqueued(), w.before);
}

// Answers that keep the queue as it is and write nothing: when the same battle is asked again,
// or why it is not.
TEST(ProgressSendTest, AnswersThatKeepTheQueueTryAgainLaterOrStopForTheRun) {
    struct Case {
        const char* what;
        std::function<void(HttpRequest&)> answer;
        double retriedAfter;  // < 0: not again this run
        ProgressRun::Notice notice;
        bool offline;
    };
    const Case cases[] = {
        {"no connection", [](HttpRequest& r) { FakeHttpClient::Fail(r); }, 5, ProgressRun::Notice::None,
         true},
        {"busy, with its wait", [](HttpRequest& r) { Answer(r, 429, "slow down", 30); }, 30,
         ProgressRun::Notice::None, false},
        {"unavailable, no wait named", [](HttpRequest& r) { Answer(r, 503, ""); }, 5,
         ProgressRun::Notice::None, false},
        {"a wait of days", [](HttpRequest& r) { Answer(r, 503, "", 9999999); }, 3600,
         ProgressRun::Notice::None, false},
        {"server error", [](HttpRequest& r) { Answer(r, 500, "oops"); }, 5, ProgressRun::Notice::None, false},
        {"200 of no known shape", [](HttpRequest& r) { Answer(r, 200, "accepted lots"); }, 5,
         ProgressRun::Notice::None, false},
        {"422 of no known shape", [](HttpRequest& r) { Answer(r, 422, "refused"); }, 5,
         ProgressRun::Notice::None, false},
        {"needs an update", [](HttpRequest& r) { Answer(r, 426, "update fedcba9876543210"); }, -1,
         ProgressRun::Notice::NeedsUpdate, false},
        {"id of another save", [](HttpRequest& r) { Answer(r, 403, "forbidden"); }, -1,
         ProgressRun::Notice::NotOwner, false},
        {"a board that replays nothing", [](HttpRequest& r) { Answer(r, 404, "not found"); }, -1,
         ProgressRun::Notice::None, false},
        {"a board that also serves the page", [](HttpRequest& r) { Answer(r, 405, "method not allowed"); },
         -1, ProgressRun::Notice::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendWorld w(2);
        auto pending = w.Pending();
        ASSERT_EQ(pending.size(), 1u);
        c.answer(*pending[0]);
        w.world.Frames(1);
        ProgressRun* run = ProgressRun::Find(w.world.Active());
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->offline, c.offline);
        EXPECT_EQ(w.Queued(), 2);
        EXPECT_EQ(w.world.prefs.TypeOf("_verifiedScore"), PreferenceStore::KeyType::Absent);
        EXPECT_EQ(w.Unqueued(), w.before);
        EXPECT_EQ(run->TakeNotice(), c.notice);
        if (c.retriedAfter < 0) {
            EXPECT_TRUE(run->Stopped());
            w.world.Frames(60 * 60);
            EXPECT_EQ(w.world.http.Sent().size(), 1u);
            continue;
        }
        // Not a moment before the wait; then the same battle again.
        w.world.Frames(int(c.retriedAfter * 60) - 3);
        EXPECT_EQ(w.world.http.Sent().size(), 1u);
        w.world.Frames(6);
        ASSERT_EQ(w.world.http.Sent().size(), 2u);
        EXPECT_EQ(w.world.http.Sent()[1].fields, w.world.http.Sent()[0].fields);
    }
}

// A board out of reach is asked again after waits that double up to a limit, or when a screen
// opens; a wait the board named is kept to across screens; the first answer starts them over.
TEST(ProgressSendTest, WaitsDoubleWhileTheBoardCannotBeReachedAndANewScreenTriesAgain) {
    SendWorld w(1);
    std::vector<double> gaps;
    double last = 0;
    for (int attempt = 0; attempt < 9; ++attempt) {
        std::vector<std::shared_ptr<HttpRequest>> pending;
        int frames = 0;
        while ((pending = w.Uploads()).empty() && frames < 60 * 700) {
            w.world.Frames(1);
            ++frames;
        }
        ASSERT_EQ(pending.size(), 1u) << "attempt " << attempt;
        gaps.push_back(Time::Now() - last);
        last = Time::Now();
        FakeHttpClient::Fail(*pending[0]);
        w.world.Frames(1);
    }
    const double expected[] = {5, 10, 20, 40, 80, 160, 300, 300};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(gaps[i + 1], expected[i], 0.1) << "wait " << i;

    // A screen opened now tries at once, the network may be back; a wait the board asked for
    // is kept to by the next screen too.
    w.world.Open("MainMenu");
    w.world.Frames(2);
    auto pending = w.Uploads();
    ASSERT_EQ(pending.size(), 1u);
    Answer(*pending[0], 429, "slow down", 100);
    w.world.Frames(1);
    w.world.Open("MainMenu");
    w.world.Frames(60 * 90);
    EXPECT_EQ(w.Uploads().size(), 0u);
    w.world.Frames(60 * 11);
    pending = w.Uploads();
    ASSERT_EQ(pending.size(), 1u);
    Answer(*pending[0], 200, "accepted 17 10");
    w.world.Frames(1);
    EXPECT_EQ(w.Queued(), 0);
    EXPECT_EQ(ProgressRun::Find(w.world.Active())->nextWait, ProgressSend::kFirstRetrySeconds);
}

}  // namespace
}  // namespace dh
