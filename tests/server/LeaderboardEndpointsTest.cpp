// The four endpoints against a real server on 127.0.0.1, once per store: every case runs on the
// embedded SQLite board and on the Redis board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "FormCodec.h"
#include "RedisStore.h"
#include "support/BothStoresTest.h"
#include "support/GameClient.h"
#include "support/RedisTestServer.h"
#include "support/ServerUnderTest.h"

namespace dh::test {
namespace {

// Runs each case through client_ against server_, both supplied by BothStoresTest. The helpers
// below check the status themselves, so a case that expects success compares bodies alone; a case
// that expects a refusal calls client_ directly. After StartServer a case goes on using client_
// and finds the players uploaded before.
class LeaderboardEndpointsTest : public BothStoresTest {
protected:
    // Sends one valid upload and requires 200 with an empty body. ASSERT_EQ leaves just this
    // helper, not the calling test, so a case goes on after a failed upload and its later
    // comparisons fail too.
    void Upload(const std::string& id, const std::string& name, long long score, int avatar = 0) {
        auto answer = client_->Upload(id, name, score, avatar);
        ASSERT_EQ(answer.status, 200) << "upload of " << id << ": " << answer.body;
        EXPECT_EQ(answer.body, "");
    }

    // Returns the raw body: rows of position=avatar=score=name, separated by line feeds. The
    // status uses EXPECT_EQ because ASSERT_EQ can't be used in a function that returns a value.
    std::string TopList() {
        auto answer = client_->TopList();
        EXPECT_EQ(answer.status, 200);
        return answer.body;
    }

    // Returns "position=number of players". An id that isn't on the board still gets 200, with "-"
    // in place of the position.
    std::string Rank(const std::string& id) {
        auto answer = client_->Rank(id);
        EXPECT_EQ(answer.status, 200);
        return answer.body;
    }
};

TEST_P(LeaderboardEndpointsTest, EmptyBoardAnswersEmptyTopListAndUnknownRank) {
    EXPECT_EQ(TopList(), "");
    EXPECT_EQ(Rank("12345"), "-=0");
}

TEST_P(LeaderboardEndpointsTest, PingAnswersEmptyAndIsCounted) {
    // The count is read from the store rather than from an endpoint, and compared as a difference,
    // so the case doesn't depend on the counter starting at zero.
    auto before = server_->Server().Store().PingCount();
    ASSERT_TRUE(before);
    for (int i = 0; i < 3; ++i) {
        auto answer = client_->Ping();
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "");
    }
    EXPECT_EQ(server_->Server().Store().PingCount(), *before + 3);
}

TEST_P(LeaderboardEndpointsTest, EqualScoresShareAPositionAndTheEarlierIsListedFirst) {
    Upload("100", "Ace", 300, 2);
    Upload("200", "Bo", 200, 1);
    Upload("300", "Cy", 200, 0);
    Upload("400", "Di", 100, 4);
    Upload("500", "Ed", 200, 3);
    // A position is one more than the number of strictly higher scores: the three scores of 200
    // share position 2, and 100 has four above it, so it comes 5th and positions 3 and 4 are
    // skipped. Bo, Cy and Ed stand in upload order.
    EXPECT_EQ(TopList(), "1=2=300=Ace\n2=1=200=Bo\n2=0=200=Cy\n2=3=200=Ed\n5=4=100=Di");
    EXPECT_EQ(Rank("100"), "1=5");
    EXPECT_EQ(Rank("500"), "2=5");
    EXPECT_EQ(Rank("400"), "5=5");
    EXPECT_EQ(Rank("999"), "-=5");
}

TEST_P(LeaderboardEndpointsTest, TopListStopsAtItsLengthWithoutTrailingLineFeed) {
    for (int i = 1; i <= 12; ++i) {
        std::string name = "P";
        name += std::to_string(i);
        Upload(std::to_string(1000 + i), name, i * 10);
    }
    std::string body = TopList();
    // Ten rows need nine separators; a tenth line feed would mean a trailing one or an eleventh
    // row.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 9);
    // The row is "1=0=120=P12"; its first ten characters stop inside the name, which is why P1
    // appears here and not P12.
    EXPECT_EQ(body.substr(0, 10), "1=0=120=P1");
    EXPECT_EQ(body.substr(body.rfind('\n') + 1), "10=0=30=P3");
    // Rank isn't cut off where the top list is: the lowest of the twelve players, with score 10,
    // still learns its place and the full count.
    EXPECT_EQ(Rank("1001"), "12=12");
}

TEST_P(LeaderboardEndpointsTest, LatestUploadWinsEvenWhenLower) {
    Upload("42", "Old", 500, 1);
    Upload("42", "New", 100, 7);
    Upload("43", "Other", 300, 0);
    // The second upload replaces score, name and avatar together. Had the best score been kept, id
    // 42 would lead with 500.
    EXPECT_EQ(TopList(), "1=0=300=Other\n2=7=100=New");
    EXPECT_EQ(Rank("42"), "2=2");
}

TEST_P(LeaderboardEndpointsTest, ResendingTheSameScoreKeepsThePlaceAChangedScoreLosesIt) {
    Upload("1", "A", 100);
    Upload("2", "B", 100);
    Upload("1", "A2", 100);  // same score again, a new name: still reached first
    EXPECT_EQ(TopList(), "1=0=100=A2\n1=0=100=B");
    Upload("1", "A2", 150);
    Upload("1", "A2", 100);  // back to 100, but reached after B now
    // Id 1 now stands behind id 2, so ties follow the time a score was reached and not the order
    // of ids.
    EXPECT_EQ(TopList(), "1=0=100=B\n1=0=100=A2");
}

TEST_P(LeaderboardEndpointsTest, LimitsAreAcceptedAtTheirEdges) {
    // An id of 20 digits, an empty nickname, a score of 2^31-1 and avatar 255 are each the largest
    // or shortest accepted; the refused neighbours are in the table of
    // InvalidUploadsAreRefusedAndStoreNothing. This id is above 2^63-1, so it would not fit a
    // signed 64-bit integer.
    Upload("12345678901234567890", "", 2147483647, 255);
    Upload("0", "абвгдеёжзийклмнопрстуфхц", 0, 0);  // 24 Cyrillic letters, 48 bytes
    EXPECT_EQ(TopList(), "1=255=2147483647=\n2=0=0=абвгдеёжзийклмнопрстуфхц");
}

// One bad request: the label printed when the check fails, and the complete form body, sent as it
// stands.
struct RejectedUpload {
    const char* name;
    std::string body;
};

// Encodes the whole inner field list as one form value, so its "&" and "=" don't split the outer
// form. Escapes already inside the list are thereby encoded twice: "score=%2B5" travels as
// "score%3D%252B5", becomes "score=%2B5" after the outer decoding, and the score reads "+5" after
// the inner one.
std::string Field(const std::string& rankField) {
    return "RankField=" + FormCodec::Encode(rankField);
}

TEST_P(LeaderboardEndpointsTest, InvalidUploadsAreRefusedAndStoreNothing) {
    // The valid rest of an upload, starting with "&" so that it can follow an id. Each case below
    // departs from a valid request in one respect, so a 400 can be put down to that respect.
    const std::string ok = "&username=Ann&score=10&profileImageNumber=1";
    const std::vector<RejectedUpload> cases = {
        {"no form field", ""},
        {"other form field", "Rank=" + FormCodec::Encode("id=1" + ok)},
        {"RankField twice", Field("id=1" + ok) + "&" + Field("id=2" + ok)},
        {"id missing", Field("username=Ann&score=10&profileImageNumber=1")},
        {"username missing", Field("id=1&score=10&profileImageNumber=1")},
        {"score missing", Field("id=1&username=Ann&profileImageNumber=1")},
        {"avatar missing", Field("id=1&username=Ann&score=10")},
        {"id twice", Field("id=1&id=2" + ok)},
        {"username twice (a nickname that tries to replace a field)",
         Field("id=1&username=A&username=B&score=10&profileImageNumber=1")},
        {"score twice", Field("id=1" + ok + "&score=99999")},
        {"empty id", Field("id=" + ok)},
        {"id of 21 digits", Field("id=123456789012345678901" + ok)},
        {"id with a letter", Field("id=12a" + ok)},
        {"negative id", Field("id=-5" + ok)},
        {"negative score", Field("id=1&username=Ann&score=-1&profileImageNumber=1")},
        {"score above 2^31-1", Field("id=1&username=Ann&score=2147483648&profileImageNumber=1")},
        {"score with a fraction", Field("id=1&username=Ann&score=1.5&profileImageNumber=1")},
        {"score with a plus sign", Field("id=1&username=Ann&score=%2B5&profileImageNumber=1")},
        {"score in exponent form", Field("id=1&username=Ann&score=1e3&profileImageNumber=1")},
        {"empty score", Field("id=1&username=Ann&score=&profileImageNumber=1")},
        {"avatar 256", Field("id=1&username=Ann&score=10&profileImageNumber=256")},
        {"avatar negative", Field("id=1&username=Ann&score=10&profileImageNumber=-1")},
        {"username of 25 characters", Field("id=1&username=" + FormCodec::Encode(std::string(25, 'x')) +
                                            "&score=10&profileImageNumber=1")},
        {"username of 25 Cyrillic letters",
         Field("id=1&username=" + FormCodec::Encode("абвгдеёжзийклмнопрстуфхцч") +
               "&score=10&profileImageNumber=1")},
        {"username not UTF-8", Field("id=1&username=%FF%FE&score=10&profileImageNumber=1")},
        {"username with an overlong slash", Field("id=1&username=%C0%AF&score=10&profileImageNumber=1")},
        {"username with a UTF-16 surrogate", Field("id=1&username=%ED%A0%80&score=10&profileImageNumber=1")},
        {"username cut inside a character", Field("id=1&username=%D0&score=10&profileImageNumber=1")},
        {"broken escape inside RankField", Field("id=1&username=%G1&score=10&profileImageNumber=1")},
        {"broken escape in the form", "RankField=id%3"},
        {"body over 4 KiB", Field("id=1" + ok + "&pad=" + std::string(4100, 'p'))},
        {"body of 64 KiB", Field("id=1" + ok + "&pad=" + std::string(65536, 'p'))},
    };
    for (const auto& rejected : cases) {
        auto answer = client_->PostRaw("/inapp/updatedb.php", rejected.body);
        EXPECT_EQ(answer.status, 400) << rejected.name;
    }
    // Checked once after the whole table: a single refused body that had stored a player would
    // show up here or in the count below.
    EXPECT_EQ(TopList(), "");
    EXPECT_EQ(Rank("1"), "-=0");
}

TEST_P(LeaderboardEndpointsTest, UnknownFieldsAreIgnoredUpToTheBodyLimit) {
    std::string rankField = "id=7&username=Ann&score=10&profileImageNumber=1&version=2&pad=";
    std::string body = Field(rankField);
    // Each added 'p' encodes to itself and so adds exactly one byte, which brings the body to 4096
    // bytes, the largest size accepted. The assertion below guards this sum, since a shorter body
    // would no longer test the edge.
    body = Field(rankField + std::string(4096 - body.size(), 'p'));
    ASSERT_EQ(body.size(), 4096u);
    EXPECT_EQ(client_->PostRaw("/inapp/updatedb.php", body).status, 200);
    EXPECT_EQ(TopList(), "1=1=10=Ann");
}

TEST_P(LeaderboardEndpointsTest, RankRequestsNeedOneWellFormedId) {
    // Puts id 77 on the board first, so that "?user=77" is refused for its field name although the
    // player exists.
    Upload("77", "Ann", 10);
    for (const char* query :
         {"", "?", "?id=", "?id=abc", "?id=1&id=2", "?id=123456789012345678901", "?user=77"}) {
        EXPECT_EQ(client_->Get(std::string("/inapp/getrank.php") + query).status, 400) << query;
    }
    EXPECT_EQ(Rank("77"), "1=1");
}

TEST_P(LeaderboardEndpointsTest, NicknamesAreStoredAsSentAndAnsweredSafely) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // Pairs of the nickname sent and the nickname listed. "=" and line feeds separate fields and
    // rows in the answer, so they are shown as spaces, as are other control characters; "&" and
    // "%" stay. The two bytes C2 85 are one control character, U+0085, and become one space. That
    // literal is split because the "e" of "end" would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"A&B", "A&B"},
        {"x=y&score=999999", "x y&score 999999"},
        {"two words", "two words"},
        {"a+b", "a+b"},
        {"100%", "100%"},
        {"Пётр Первый", "Пётр Первый"},
        {"<color=#ff0000>x</color>", "<color #ff0000>x</color>"},
        {"line\nfeed\r", "line feed "},
        {"tab\there\x7f", "tab here "},
        {"c1\xc2\x85"
         "end",
         "c1 end"},
        {"'; DROP TABLE players;--", "'; DROP TABLE players;--"},
        {"Robert'); DELETE FROM", "Robert'); DELETE FROM"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Descending scores so that the top list follows the table.
        Upload(std::to_string(i + 1), cases[i].name, 1000 - static_cast<long long>(i), 0);
    }
    // Builds the expected list from the same table: the case at index 1 has id 2 and score 999,
    // and gives the row "2=0=999=x y&score 999999".
    std::string expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (i)
            expected += "\n";
        expected += std::to_string(i + 1);
        expected += "=0=";
        expected += std::to_string(1000 - i);
        expected += "=";
        expected += cases[i].shown;
    }
    // A restart too: the names must come back from the store byte for byte.
    Settings settings = BaseSettings();
    // Twelve names must all be listed, more than the ten rows at which
    // TopListStopsAtItsLengthWithoutTrailingLineFeed sees the list end.
    settings.top = 20;
    StartServer(settings);
    EXPECT_EQ(TopList(), expected);
    EXPECT_EQ(Rank("2"), "2=" + std::to_string(cases.size()));
}

TEST_P(LeaderboardEndpointsTest, RateLimitsAnswer429) {
    Settings settings = BaseSettings();
    settings.rateLimitId = 6;
    settings.rateLimitAddress = 12;
    settings.rateLimitAddressBurst = 12;
    StartServer(settings);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(client_->Upload("5", "Ann", i, 0).status, 200) << i;
    }
    // The seventh upload for id 5 exceeds its six, yet still uses up one of the address's twelve.
    // Together with Bob's upload and the top list that follows, this makes the nine requests
    // counted below.
    EXPECT_EQ(client_->Upload("5", "Ann", 99, 0).status, 429);
    EXPECT_EQ(client_->Upload("6", "Bob", 1, 0).status, 200) << "another id has its own allowance";
    // The refused upload (score 99) changed nothing.
    EXPECT_EQ(TopList(), "1=0=5=Ann\n2=0=1=Bob");
    // 9 requests so far from this address; 3 remain, then everything is refused.
    EXPECT_EQ(client_->Ping().status, 200);
    EXPECT_EQ(client_->TopList().status, 200);
    EXPECT_EQ(client_->TopList().status, 200);
    // The address allowance is shared by the endpoints: with twelve requests spent, ping, top list
    // and an upload from an unused id are refused alike.
    EXPECT_EQ(client_->Ping().status, 429);
    EXPECT_EQ(client_->TopList().status, 429);
    EXPECT_EQ(client_->Upload("7", "Cy", 1, 0).status, 429);
}

TEST_P(LeaderboardEndpointsTest, DefaultLimitsLetQuickPlayThroughAndKeepAbuseOut) {
    Settings settings = BaseSettings();
    Settings defaults;
    // Copied from a default-constructed Settings, so the case follows the default itself and not
    // whatever BaseSettings holds.
    settings.rateLimitId = defaults.rateLimitId;
    settings.rateLimitNewIds = 3;
    settings.scoreJumpCheck = true;
    StartServer(settings);
    // Menu starts in quick succession, a nickname change among them: all stored.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(client_->Upload("5", i < 5 ? "Ann" : "Anna", 100 + i, 0).status, 200) << i;
    }
    EXPECT_EQ(TopList(), "1=0=109=Anna");

    // Many new ids from one address: the fourth new one this minute waits, known ids do not.
    EXPECT_EQ(client_->Upload("6", "B", 1, 0).status, 200);
    EXPECT_EQ(client_->Upload("7", "C", 1, 0).status, 200);
    // Ids 5, 6 and 7 have used up the three new ids allowed; id 5 counts once despite its ten
    // uploads.
    EXPECT_EQ(client_->Upload("8", "D", 1, 0).status, 429);
    EXPECT_EQ(client_->Upload("5", "Anna", 110, 0).status, 200);

    // A score that leaps beyond what play can reach right after the last one is refused; a level-up
    // (about doubling) and any drop are not.
    struct Step {
        long long score;
        int status;
    };
    // Each score is judged against the last one stored for id 6, which starts at 1. The refused
    // 50000000 leaves 1000 in place, so 2100 is measured against 1000; after the drop to 10 the
    // last leap is refused again. That 1 to 1000 passes shows that small scores are given more
    // room than doubling.
    const Step steps[] = {{1000, 200}, {50000000, 429}, {2100, 200},
                          {5000, 200}, {10, 200},       {2147483647, 429}};
    for (const Step& step : steps) {
        auto answer = client_->Upload("6", "B", step.score, 0);
        EXPECT_EQ(answer.status, step.status) << step.score;
    }
    // Id 6 is left with 10, between 110 for id 5 and 1 for id 7. The total is three because the
    // refused id 8 was not stored.
    EXPECT_EQ(Rank("6"), "2=3");
    const Metrics& counters = server_->Server().Counters();
    EXPECT_EQ(counters.Refusals(Metrics::Refusal::NewIds), 1u);
    EXPECT_EQ(counters.Refusals(Metrics::Refusal::ScoreJump), 2u);
}

TEST_P(LeaderboardEndpointsTest, TheBoardOutlivesARestart) {
    Upload("1", "Ann", 50);
    Upload("2", "Bob", 70);
    Upload("3", "Cy", 50);
    StartServer(BaseSettings());
    // Ann and Cy are still in the order in which they reached 50, so that order must be kept in
    // the store and not just in the server's memory.
    EXPECT_EQ(TopList(), "1=0=70=Bob\n2=0=50=Ann\n2=0=50=Cy");
    Upload("1", "Ann", 50);  // unchanged score: Ann stays ahead of Cy after the restart
    Upload("4", "Di", 50);
    EXPECT_EQ(TopList(), "1=0=70=Bob\n2=0=50=Ann\n2=0=50=Cy\n2=0=50=Di");
}

// Supplies the store parameter for the TEST_P cases above; without an instantiation none of them
// would run.
DH_INSTANTIATE_FOR_BOTH_STORES(LeaderboardEndpointsTest);

// Several server processes behind one address share one Redis board: what one is sent, the
// others answer, with the same tie order.
TEST(RedisScaleOutTest, TwoServersShareOneBoard) {
    // Declared before the servers and therefore destroyed after them, so Redis is still there
    // while they shut down.
    RedisTestServer redis;
    std::string error;
    ASSERT_TRUE(redis.Start(error)) << error;
    Settings settings;
    settings.store = redis.Url();
    settings.rateLimitId = 0;
    settings.rateLimitAddress = 0;
    settings.threads = 4;
    settings.scores = ScoreMode::Reported;
    settings.logLevel = ServerLog::Level::Error;
    auto first = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(first) << error;
    auto second = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(second) << error;
    GameClient a("127.0.0.1", first->Port());
    GameClient b("127.0.0.1", second->Port());
    EXPECT_EQ(a.Upload("1", "Ann", 10, 0).status, 200);
    EXPECT_EQ(b.Upload("2", "Bob", 10, 1).status, 200);
    EXPECT_EQ(a.Upload("3", "Cy", 20, 2).status, 200);
    // Ann came in through the first server; the second must find that entry and replace it. The
    // total stays three, and Ann drops from the tie at 10 to the last place on both servers.
    EXPECT_EQ(b.Upload("1", "Ann", 5, 0).status, 200);
    for (GameClient* client : {&a, &b}) {
        EXPECT_EQ(client->TopList().body, "1=2=20=Cy\n2=1=10=Bob\n3=0=5=Ann");
        EXPECT_EQ(client->Rank("2").body, "2=3");
    }
}

TEST(RedisStoreTest, UrlsAreParsedAndPasswordsKeptOut) {
    std::string error;
    auto plain = RedisStore::ParseUrl("redis://10.1.2.3:6380", error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->host, "10.1.2.3");
    EXPECT_EQ(plain->port, 6380);
    // The brackets keep the colons of an IPv6 address apart from the one before the port and are
    // not part of the host. The path gives the database number.
    auto v6 = RedisStore::ParseUrl("redis://[::1]:7000/3", error);
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 7000);
    EXPECT_EQ(v6->database, 3);
    EXPECT_EQ(RedisStore::ParseUrl("redis://cache", error)->port, 6379);
    // In order: a foreign scheme, no host, a password in the URL, a port below and one above the
    // valid range of 1 to 65535, and a database that isn't a number.
    for (const char* bad : {"http://x:1", "redis://", "redis://:pw@host:1", "redis://h:0", "redis://h:70000",
                            "redis://h:1/x"}) {
        EXPECT_FALSE(RedisStore::ParseUrl(bad, error)) << bad;
    }
}

TEST(RedisStoreTest, UnreachableRedisIsReportedAtStart) {
    // The case needs a port on which nothing listens, so that opening the store fails at the
    // connection itself.
    RedisStore::Address address{"127.0.0.1", FreePort(), 0};
    std::string error;
    EXPECT_FALSE(RedisStore::Open(address, "", error));
    EXPECT_NE(error.find("cannot connect to Redis"), std::string::npos) << error;
}

}  // namespace
}  // namespace dh::test
