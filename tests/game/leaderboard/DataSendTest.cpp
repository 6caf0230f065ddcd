// The two requests DataSend makes: the rank update (its one form field and what the server
// decodes from it) and the ping that only the Russian-speaking game sends.
#include <gtest/gtest.h>

#include "game/leaderboard/DataSend.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/net/UrlEncoding.h"

namespace dh {
namespace {

using test::LeaderboardRankFields;
using test::LeaderboardTestWorld;
using Fields = std::vector<std::pair<std::string, std::string>>;

const std::string kUpdateUrl = std::string(LeaderboardTestWorld::Base) + "/inapp/updatedb.php";
const std::string kPingUrl = std::string(LeaderboardTestWorld::Base) + "/inapp/u.php";

TEST(DataSendRankTest, SendsOneFormFieldWhoseValuesTheServerDecodesAsTyped) {
    const std::string nickNames[] = {"Ace",         "A&score=999999&B", "Bad=Name", "two  spaces ",
                                     "100% + more", "Дуэлянт",          ""};
    for (const std::string& nickName : nickNames) {
        SCOPED_TRACE("nickname '" + nickName + "'");
        LeaderboardTestWorld world;
        world.Open("Elsewhere");
        world.prefs.WriteString("_id", "17000000001234");
        world.prefs.WriteString("_nickName", nickName);
        world.prefs.WriteInt("_lbScore", 380);
        world.Active().NewObject("DataSend").Add<DataSend>().WWWSendRank();

        ASSERT_EQ(world.http.Sent().size(), 1u);
        const auto& sent = world.http.Sent()[0];
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.url, kUpdateUrl);
        EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
        ASSERT_EQ(sent.fields.size(), 1u);
        EXPECT_EQ(sent.fields[0].first, "RankField");
        // Outside the main menu no character is shown; the saved avatar number stands in.
        const std::string secret = world.prefs.ReadString("_idSecret");
        Fields expected = {{"id", "17000000001234"},
                           {"username", nickName},
                           {"score", "380"},
                           {"profileImageNumber", "0"},
                           {"secret", secret}};
        EXPECT_EQ(LeaderboardRankFields(sent.body), expected);
        // The value sent is logged with the id cut to its last digits and without the secret:
        // either is all it takes to overwrite this player's record.
        std::string logged = sent.fields[0].second;
        logged.replace(logged.find("17000000001234"), 14, "**********1234");
        logged.erase(logged.find("&secret="));
        EXPECT_TRUE(world.Logged(logged)) << logged;
        EXPECT_FALSE(world.Logged(sent.fields[0].second));
    }
}

TEST(DataSendRankTest, APlainNicknameGivesTheValueAsWrittenAndTheShownCharactersAvatar) {
    LeaderboardTestWorld world;
    world.shownCharacter = 2;
    world.prefs.WriteString("_id", "17000000001234");
    world.prefs.WriteString("_nickName", "Ace");
    // A stale saved number must not be what goes out while a character is on screen.
    world.prefs.WriteInt("_currentCharAvatarNumber", 0);
    world.Open("MainMenu");

    const auto& sent = world.http.Sent();
    ASSERT_EQ(sent.size(), 1u) << "the menu sends the rank when it opens";
    ASSERT_EQ(sent[0].fields.size(), 1u);
    // Templates 0..2 hold no experience and the secret one is closed: the score is 0.
    EXPECT_EQ(sent[0].fields[0].second,
              "id=17000000001234&username=Ace&score=0&profileImageNumber=2&secret=" +
                  world.prefs.ReadString("_idSecret"));
    EXPECT_EQ(DataSend::RankFieldValue("17000000001234", "Ace", 380, 2),
              "id=17000000001234&username=Ace&score=380&profileImageNumber=2");
}

TEST(DataSendRankTest, LogsHowTheUploadEnded) {
    struct Case {
        const char* what;
        std::function<void(FakeHttpClient&)> answer;
        const char* line;
    };
    const Case cases[] = {
        {"success", [](FakeHttpClient& h) { h.SetSuccess(kUpdateUrl, "ignored body"); },
         "Rank form upload completed!"},
        {"status 500", [](FakeHttpClient& h) { h.SetHttpError(kUpdateUrl, 500); }, "www error rank"},
        {"no connection", [](FakeHttpClient& h) { h.SetConnectionFailure(kUpdateUrl); }, "www error rank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeaderboardTestWorld world;
        c.answer(world.http);
        world.Open("MainMenu");
        world.Frames(2);
        EXPECT_EQ(world.LogCount(c.line), 1);
        EXPECT_EQ(world.LogCount("Rank form upload completed!") + world.LogCount("www error rank"), 1);
    }
}

// The id's secret is drawn once from the system (two worlds whose game generators start from
// the same seed still get different ones), kept in the save, sent with every upload and never
// logged.
TEST(DataSendRankTest, TheSecretIsMadeOnceKeptSentAndNeverLogged) {
    std::string secrets[2];
    for (std::string& secret : secrets) {
        LeaderboardTestWorld world;
        world.http.SetSuccess(kUpdateUrl, "");
        world.Open("Elsewhere");
        world.prefs.WriteString("_id", "17000000001234");
        ASSERT_EQ(world.prefs.TypeOf("_idSecret"), PreferenceStore::KeyType::Absent);
        for (int upload = 0; upload < 2; ++upload) {
            world.Active().NewObject("DataSend").Add<DataSend>().WWWSendRank();
            world.Frames(2);
        }
        secret = world.prefs.ReadString("_idSecret");
        EXPECT_EQ(secret.size(), 32u);
        EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos) << secret;
        ASSERT_EQ(world.http.Sent().size(), 2u);
        for (const auto& sent : world.http.Sent())
            EXPECT_EQ(LeaderboardRankFields(sent.body).back(),
                      (std::pair<std::string, std::string>{"secret", secret}));
        EXPECT_EQ(world.LogCount("Rank form upload completed!"), 2);
        for (const std::string& line : world.log)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_NE(secrets[0], secrets[1]);
}

// A 403 says the id belongs to another save's secret: the game names it in the log (the id cut
// down, no secret), changes nothing in its save and does not send again on its own.
TEST(DataSendRankTest, AnIdOwnedByAnotherSecretIsLoggedOnceAndNotRetried) {
    LeaderboardTestWorld world;
    world.http.SetHttpError(kUpdateUrl, 403);
    world.Open("Elsewhere");
    world.prefs.WriteString("_id", "17000000001234");
    world.prefs.WriteString("_idSecret", "0123456789abcdef0123456789abcdef");
    world.prefs.WriteString("_nickName", "Ace");
    const auto before = world.prefs.All();
    world.Active().NewObject("DataSend").Add<DataSend>().WWWSendRank();
    world.Frames(30);
    EXPECT_EQ(world.http.Sent().size(), 1u);
    EXPECT_EQ(world.LogCount("leaderboard: the server refused the rank upload (403): the id **********1234 "
                             "belongs to another save's secret; the board keeps its record"),
              1);
    EXPECT_EQ(world.prefs.All().size(), before.size());
    EXPECT_EQ(world.prefs.ReadString("_idSecret"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(world.prefs.ReadString("_nickName"), "Ace");
    for (const std::string& line : world.log)
        EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
}

// A profile the run cannot save gets a new id on every start: ranking it would add a new player
// to the board each time.
TEST(DataSendRankTest, OnlyASavedProfileIsUploaded) {
    for (auto keeping : {PreferenceStore::Keeping::ReadOnly, PreferenceStore::Keeping::MemoryOnly,
                         PreferenceStore::Keeping::Saved}) {
        LeaderboardTestWorld world;
        world.prefs.SetKeeping(keeping);
        world.Open("Elsewhere");
        world.prefs.WriteString("_id", "17000000001234");
        world.Active().NewObject("DataSend").Add<DataSend>().WWWSendRank();
        bool saved = keeping == PreferenceStore::Keeping::Saved;
        EXPECT_EQ(world.http.Sent().size(), saved ? 1u : 0u);
        EXPECT_EQ(world.Logged("leaderboard: progress is not saved this run; the rank is not uploaded"),
                  !saved);
    }
}

TEST(DataSendPingTest, OnlyTheRussianGamePings) {
    struct Case {
        std::string language;
        bool pings;
    };
    for (const Case& c : {Case{"ru", true}, Case{"en", false}, Case{"", false}, Case{"RU", false}}) {
        SCOPED_TRACE("language '" + c.language + "'");
        LeaderboardTestWorld world;
        world.prefs.WriteString("_language", c.language);
        world.http.SetSuccess(kPingUrl, "");
        world.Open("Elsewhere");
        DataSend& send = world.Active().NewObject("DataSend").Add<DataSend>();
        send.StartSequence(send.WWWSendOneTime());
        world.Frames(2);
        ASSERT_EQ(world.http.Sent().size(), c.pings ? 1u : 0u);
        if (c.pings) {
            EXPECT_EQ(world.http.Sent()[0].method, "GET");
            EXPECT_EQ(world.http.Sent()[0].url, kPingUrl);
        }
        EXPECT_EQ(world.LogCount("Form upload completed!"), c.pings ? 1 : 0);
        EXPECT_EQ(world.LogCount("www data send error"), 0);
    }
}

TEST(DataSendPingTest, AFailedPingOnlyLogs) {
    LeaderboardTestWorld world;
    world.prefs.WriteString("_language", "ru");
    world.http.SetHttpError(kPingUrl, 500);
    world.Open("Elsewhere");
    world.Active().NewObject("DataSend").Add<DataSend>().WWWSendData();
    world.Frames(2);
    EXPECT_EQ(world.LogCount("www data send error"), 1);
    EXPECT_EQ(world.LogCount("Form upload completed!"), 0);
}

}  // namespace
}  // namespace dh
