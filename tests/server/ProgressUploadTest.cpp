// Progress uploads against a real server, once per store: what each kind of event is answered,
// that a refusal changes nothing, that uploads of one id never start from the same progress, and
// what a verified board does with the scores rank updates carry. The replay is a scripted
// stand-in (ScriptedJudge), so that every answer can be asked for on purpose.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/BothStoresTest.h"
#include "support/GameClient.h"
#include "support/RedisTestServer.h"
#include "support/ScriptedJudge.h"
#include "support/ServerUnderTest.h"

namespace dh::test {
namespace {

const std::string Ann = "1700000000123";
const std::string AnnSecret = "0123456789abcdef0123456789abcdef";
const std::string OtherSecret = "fedcba9876543210fedcba9876543210";

class ProgressUploadTest : public BothStoresTest {
protected:
    std::optional<ScoreMode> Scores() const override { return scores_; }
    ProgressJudgeMaker Judges() const override { return ScriptedJudge::Maker(delayMicros_); }

    void Restart(std::optional<ScoreMode> scores) {
        scores_ = scores;
        StartServer(BaseSettings());
    }

    GameClient::Answer Send(const std::string& event, const std::string& start = "") {
        return client_->Progress(Ann, AnnSecret, event, start);
    }

    // What a player sees and what the store keeps of Ann.
    std::string Board() {
        auto progress = server_->Server().Store().Progress(Ann);
        return client_->TopList().body + " | " + client_->Rank(Ann).body + " | " + progress.value_or("?");
    }

    std::optional<ScoreMode> scores_;  // the board's own: a new board is verified
    int delayMicros_ = 0;
};

std::string Said(const GameClient::Answer& answer) {
    return std::to_string(answer.status) + " " + answer.body;
}

TEST_P(ProgressUploadTest, EachEventIsAnsweredByItsKindAndARefusalChangesNothing) {
    ASSERT_EQ(server_->Server().Scores(), ScoreMode::Verified);
    ASSERT_EQ(client_->Upload(Ann, "Ann", 0, 3, AnnSecret).status, 200);
    EXPECT_EQ(Said(Send("1 c0ffee 50", "base 900")), "200 accepted 1 50");
    const std::string board = Board();
    EXPECT_EQ(board, "1=3=50=Ann | 1=1 | events 1 score 50 last 1");

    struct Case {
        const char* what;
        std::string body;
        std::string said;  // status and body; only the status for the 4xx of the board's own
    };
    auto form = [](const std::string& secret, const std::string& event) {
        return GameClient::ProgressBody(Ann, secret, event);
    };
    const Case cases[] = {
        {"the same event again", form(AnnSecret, "1 c0ffee 50"), "200 duplicate 1 50"},
        {"an older number", form(AnnSecret, "0 c0ffee 5"), "422 refused out-of-order 1 50"},
        {"a result the replay does not give", form(AnnSecret, "2 c0ffee 900 cheat"),
         "422 refused changed-result 1 50"},
        {"not an event", form(AnnSecret, "garbage"), "422 refused malformed 1 50"},
        {"another content version", form(AnnSecret, "2 deadbeef 5"), "426 update c0ffee"},
        {"another player's secret", form(OtherSecret, "2 c0ffee 5"), "403"},
        {"no secret", "id=" + Ann + "&event=2+c0ffee+5", "400"},
        {"an id with a letter", "id=17a&secret=" + AnnSecret + "&event=2+c0ffee+5", "400"},
        {"two events", form(AnnSecret, "2 c0ffee 5") + "&event=3+c0ffee+5", "400"},
        {"an empty event", form(AnnSecret, ""), "400"},
        {"a control byte in the event", form(AnnSecret, "2 c0ffee 5\r"), "400"},
        {"a body over 64 KiB", form(AnnSecret, "2 c0ffee 5 " + std::string(70000, 'x')), "400"},
    };
    for (const Case& c : cases) {
        auto answer = client_->PostRaw("/inapp/progress.php", c.body);
        std::string said = c.said.size() == 3 ? std::to_string(answer.status) : Said(answer);
        EXPECT_EQ(said, c.said) << c.what;
        EXPECT_EQ(Board(), board) << c.what;
    }
    EXPECT_EQ(client_->Get("/inapp/progress.php").status, 405);
    EXPECT_EQ(Said(Send("2 c0ffee 25")), "200 accepted 2 75");
    EXPECT_EQ(Board(), "1=3=75=Ann | 1=1 | events 2 score 75 last 2");

    // A refused first event binds nothing: the id stays open to the game that plays it.
    EXPECT_EQ(client_->Progress("42", OtherSecret, "1 c0ffee 5 cheat").status, 422);
    EXPECT_EQ(Said(client_->Progress("42", AnnSecret, "1 c0ffee 5")), "200 accepted 1 5");
    EXPECT_EQ(client_->Progress("42", OtherSecret, "2 c0ffee 5").status, 403);
}

TEST_P(ProgressUploadTest, ARetryAfterALostAnswerRanksWhatWasStored) {
    ASSERT_EQ(Said(Send("1 c0ffee 40")), "200 accepted 1 40");
    // The progress of event 2 reached the store but its score never reached the board, and the
    // game never heard the answer (a crash between the two): it sends event 2 again.
    ASSERT_EQ(server_->Server().Store().StoreProgress(Ann, "events 1 score 40 last 1",
                                                      "events 2 score 90 last 2", std::nullopt),
              LeaderboardStore::ProgressWrite::Stored);
    EXPECT_EQ(client_->TopList().body, "1=0=40=");
    EXPECT_EQ(Said(Send("2 c0ffee 50")), "200 duplicate 2 90");
    EXPECT_EQ(Board(), "1=0=90= | 1=1 | events 2 score 90 last 2");
    // The game's next rank update names the player; the score stays the replayed one.
    ASSERT_EQ(client_->Upload(Ann, "Ann", 2147483647, 1, AnnSecret).status, 200);
    EXPECT_EQ(Board(), "1=1=90=Ann | 1=1 | events 2 score 90 last 2");
}

TEST_P(ProgressUploadTest, UploadsOfOneIdTakeTurnsSoNoneStartsFromProgressAnotherReplaced) {
    delayMicros_ = 3000;  // each replay takes long enough for the uploads to overlap
    Restart(std::nullopt);
    constexpr int Uploads = 12;
    std::vector<std::string> said(Uploads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Uploads; ++i) {
        threads.emplace_back([&, i] {
            GameClient client("127.0.0.1", server_->Port());
            said[i] = Said(client.Progress(Ann, AnnSecret, "next c0ffee 10"));
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::string> answers(said.begin(), said.end());
    std::set<std::string> expected;
    for (int n = 1; n <= Uploads; ++n) {
        expected.insert("200 accepted " + std::to_string(n) + " " + std::to_string(10 * n));
    }
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(Board(), "1=0=120= | 1=1 | events 12 score 120 last 12");
}

TEST_P(ProgressUploadTest, ANewIdsTopScoreAndAStrangersRenameChangeNothingOnAVerifiedBoard) {
    ASSERT_EQ(client_->Upload(Ann, "Ann", 0, 2, AnnSecret).status, 200);
    ASSERT_EQ(Said(Send("1 c0ffee 60")), "200 accepted 1 60");
    // A new id posts the highest score there is, as curl would: it is listed, with nothing ranked.
    const std::string mallory = "1700000009999";
    EXPECT_EQ(client_->Upload(mallory, "Mallory", 2147483647, 5).status, 200);
    EXPECT_EQ(client_->TopList().body, "1=2=60=Ann\n2=5=0=Mallory");
    EXPECT_EQ(client_->Rank(mallory).body, "2=2");
    // Renaming Ann or setting her score to 0 without her secret: refused, nothing changed.
    const std::string board = Board();
    EXPECT_EQ(client_->Upload(Ann, "Mallory", 0, 5).status, 403);
    EXPECT_EQ(client_->Upload(Ann, "Mallory", 0, 5, OtherSecret).status, 403);
    EXPECT_EQ(client_->Progress(Ann, OtherSecret, "2 c0ffee 99999").status, 403);
    EXPECT_EQ(Board(), board);
    // Ann's own rank update sets her name and avatar; its score is not what the board ranks.
    EXPECT_EQ(client_->Upload(Ann, "Ann B", 0, 4, AnnSecret).status, 200);
    EXPECT_EQ(client_->TopList().body, "1=4=60=Ann B\n2=5=0=Mallory");
}

TEST_P(ProgressUploadTest, ABoardKeepsItsScoreModeAndAReportedBoardStillStoresProgress) {
    EXPECT_EQ(server_->Server().Scores(), ScoreMode::Verified);
    Restart(std::nullopt);
    EXPECT_EQ(server_->Server().Scores(), ScoreMode::Verified);
    Restart(ScoreMode::Reported);
    EXPECT_EQ(server_->Server().Scores(), ScoreMode::Reported);
    Restart(std::nullopt);
    ASSERT_EQ(server_->Server().Scores(), ScoreMode::Reported);

    // Reported: the rank update's score is ranked; progress is still judged and stored.
    ASSERT_EQ(client_->Upload(Ann, "Ann", 500, 0, AnnSecret).status, 200);
    EXPECT_EQ(Said(Send("1 c0ffee 30")), "200 accepted 1 30");
    EXPECT_EQ(Board(), "1=0=500=Ann | 1=1 | events 1 score 30 last 1");

    // A board from before boards recorded their mode ranked reported scores, and goes on so.
    server_.reset();
    if (GetParam() == StoreKind::Sqlite) {
        std::filesystem::remove(dataDir_ / "scores");
    } else {
        redisContext* context = redisConnect("127.0.0.1", redis_->Port());
        ASSERT_TRUE(context && !context->err);
        freeReplyObject(redisCommand(context, "DEL duelhall:lb:scores"));
        redisFree(context);
    }
    Restart(std::nullopt);
    EXPECT_EQ(server_->Server().Scores(), ScoreMode::Reported);
    Restart(ScoreMode::Verified);
    EXPECT_EQ(server_->Server().Scores(), ScoreMode::Verified);
    Restart(std::nullopt);
    EXPECT_EQ(server_->Server().Scores(), ScoreMode::Verified);
}

DH_INSTANTIATE_FOR_BOTH_STORES(ProgressUploadTest);

// Two servers of one Redis board: an upload of an id on one never starts from progress the other
// has replaced meanwhile.
TEST(ProgressScaleOutTest, UploadsOfOneIdOnTwoServersNeverApplyTwiceToOneProgress) {
    RedisTestServer redis;
    std::string error;
    ASSERT_TRUE(redis.Start(error)) << error;
    Settings settings = BothStoresTest::Unlimited();
    settings.store = redis.Url();
    settings.scores = ScoreMode::Verified;
    auto first = ServerUnderTest::Start(settings, error, ScriptedJudge::Maker(2000));
    ASSERT_TRUE(first) << error;
    auto second = ServerUnderTest::Start(settings, error, ScriptedJudge::Maker(2000));
    ASSERT_TRUE(second) << error;
    constexpr int Uploads = 10;
    std::vector<int> statuses(Uploads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Uploads; ++i) {
        threads.emplace_back([&, i] {
            GameClient client("127.0.0.1", (i % 2 ? first : second)->Port());
            statuses[i] = client.Progress(Ann, AnnSecret, "next c0ffee 10").status;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    int accepted = 0;
    for (int status : statuses) {
        EXPECT_TRUE(status == 200 || status == 503) << status;
        accepted += status == 200;
    }
    std::string expected = "events " + std::to_string(accepted) + " score " + std::to_string(10 * accepted) +
                           " last " + std::to_string(accepted);
    EXPECT_GE(accepted, Uploads / 2);
    EXPECT_EQ(first->Server().Store().Progress(Ann), expected);
    GameClient reader("127.0.0.1", second->Port());
    EXPECT_EQ(reader.TopList().body, "1=0=" + std::to_string(10 * accepted) + "=");
}

}  // namespace
}  // namespace dh::test
