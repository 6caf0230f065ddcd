// The leaderboard's requests through the game's real HTTP client against a small server on
// 127.0.0.1: what reaches the wire, and that a refused, failing or silent server costs the
// player nothing but placeholders and a log line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>

#include "common/LoopbackHttpServer.h"
#include "game/common/BattleRecordQueue.h"
#include "game/leaderboard/DataSend.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/backend/curl/CurlHttpClient.h"
#include "platform/core/Time.h"
#include "platform/net/UrlEncoding.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

using Server = test::LoopbackHttpServer;
using test::LeaderboardRankFields;
using test::LeaderboardTestWorld;
using namespace std::chrono_literals;

// Builds a reply with the given body; the status is 200 unless a test wants a failure.
Server::Reply Answer(std::string body, int status = 200) {
    Server::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// A world whose requests go to `server` through the real client.
struct Wired {
    // The order of these members matters. The world's runtime keeps the address of curl, and curl,
    // declared second, is destroyed first. The destructor body runs before either goes, so it can
    // cancel the requests still under way while both exist.
    LeaderboardTestWorld world;
    CurlHttpClient curl;
    explicit Wired(const std::string& base) {
        // Both are set before a scene opens, since opening the menu or the board already sends
        // requests.
        world.rt.SetHttp(&curl);
        world.rt.SetLeaderboardUrl(base);
    }
    ~Wired() { curl.CancelAll(); }
};

std::string Base(const Server& server) {
    // The port is known only once the server exists, so the server has to be created before Wired.
    return "http://127.0.0.1:" + std::to_string(server.Port());
}

TEST(LeaderboardNetworkTest, MenuUploadAndBoardReadsReachTheServerAsTheyShould) {
    Server server([](const Server::Request& request) {
        if (request.target == "/inapp/toplist.php")
            return Answer("1=2=950=Бета\n2=0=380=Ace & Co\n");
        // rfind with position 0 tests for a prefix, so the handler answers whatever id the menu
        // has made up.
        if (request.target.rfind("/inapp/getrank.php?id=", 0) == 0)
            return Answer("2=17");
        return Answer("");
    });
    Wired wired(Base(server));
    LeaderboardTestWorld& world = wired.world;
    world.prefs.WriteString("_nickName", "A&B = C");
    world.prefs.WriteInt("c_player_xp", 30);
    world.prefs.WriteInt("c_player_lvl", 2);
    // What the board verified of this save's battles, which is what it ranks: the own row shows
    // it, not the save's own sum (180) that the rank upload reports.
    world.prefs.WriteInt("_verifiedScore", 170);

    world.Open("MainMenu");
    // Waits for the upload to finish before the board opens. That makes the POST the first request
    // seen and leaves only the two reads after it.
    ASSERT_TRUE(world.RunUntil([&] { return world.Logged("Rank form upload completed!"); }));
    const std::string id = world.prefs.ReadString("_id");

    world.Open("LeaderboardScene");
    // Both answers must be in before the rows are checked, since either read may finish first.
    ASSERT_TRUE(world.RunUntil([&] {
        return world.LogCount("GetWWWYourProfileLB2=17") == 1 &&
               world.Logged("1=2=950=Бета\n2=0=380=Ace & Co\n");
    }));
    // A list line holds place, avatar number, score and name: "1=2=950=Бета" becomes place 1,
    // avatar 2, 950 power. Only the first number of the "2=17" answer shows up in the own row, as
    // its place.
    EXPECT_EQ(world.Row(0), "#1 | 2 | 950 power | Бета");
    EXPECT_EQ(world.Row(1), "#2 | 0 | 380 power | Ace & Co");
    EXPECT_EQ(world.Row(-1), "#2 | 0 | 170 power | A&B = C\n(you)");

    std::vector<Server::Request> seen = server.Requests();
    // One upload and two reads, with nothing repeated.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/inapp/updatedb.php");
    EXPECT_EQ(seen[0].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_FALSE(seen[0].headers.count("cookie"));
    std::vector<std::pair<std::string, std::string>> expected = {
        {"id", id},
        {"username", "A&B = C"},
        {"score", "180"},
        {"profileImageNumber", "1"},
        {"secret", world.prefs.ReadString("_idSecret")}};
    EXPECT_EQ(LeaderboardRankFields(seen[0].body), expected) << seen[0].body;
    // The two reads run side by side and may arrive in either order.
    std::set<std::string> reads = {seen[1].target, seen[2].target};
    EXPECT_EQ(reads, (std::set<std::string>{"/inapp/toplist.php", "/inapp/getrank.php?id=" + id}));
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[2].method, "GET");
}

// Through the real client: the event's lines arrive as sent, a busy board's Retry-After is kept
// to, and its next answer is taken.
TEST(LeaderboardNetworkTest, ABusyBoardsWaitIsKeptToAndTheEventArrivesWhole) {
    // Counts the progress uploads. Declared before the server, so it outlives the handler that
    // refers to it.
    std::atomic<int> uploads = 0;
    Server server([&uploads](const Server::Request& request) {
        // The menu's rank upload reaches the same server; it gets an empty success and is not
        // counted.
        if (request.target != "/inapp/progress.php")
            return Answer("");
        // The first progress upload is turned away with a wait of 7 seconds. Later ones are
        // accepted with "accepted 1 45", which takes event 1 off the queue and leaves 45 as the
        // verified score.
        if (uploads++ == 0) {
            Server::Reply busy = Answer("busy", 429);
            busy.extraHeaders = {"Retry-After: 7"};
            return busy;
        }
        return Answer("accepted 1 45");
    });
    Wired wired(Base(server));
    LeaderboardTestWorld& world = wired.world;
    ProgressEvent record;
    record.number = 1;
    record.fought = 1800000000;
    record.battle.contentVersion = "0123456789abcdef";
    record.battle.seed = 77;
    record.battle.playerKey = "a_player";
    record.battle.enemyKey = "b_enemy";
    record.battle.result = {BattleResult::Outcome::Lost, 90, 0, 12, 3};
    world.Open("Elsewhere");
    // Queued in a scene other than the menu, so the event is already waiting when the menu opens
    // and sends it.
    ASSERT_TRUE(BattleRecordQueue(world.prefs).Append(record));
    world.Open("MainMenu");
    ASSERT_TRUE(world.RunUntil([&] {
        return world.Logged(
            "leaderboard: event 1 was not taken (status 429); "
            "trying again in 7 s");
    }));
    const double refusedAt = Time::Now();
    // The limit of 30 leaves room for the 7 second wait and the second upload.
    ASSERT_TRUE(world.RunUntil([&] { return BattleRecordQueue(world.prefs).Count() == 0; }, 30));
    EXPECT_GE(Time::Now() - refusedAt, 7.0);
    EXPECT_EQ(world.prefs.ReadInt("_verifiedScore"), 45);
    std::vector<Server::Request> seen;
    // Keeps only the progress uploads, so that the rank upload does not disturb the count and the
    // indexes below.
    for (const Server::Request& request : server.Requests()) {
        if (request.target == "/inapp/progress.php")
            seen.push_back(request);
    }
    ASSERT_EQ(seen.size(), 2u);
    // The retry repeats the same body, so the server can recognise the event as the one it turned
    // away.
    EXPECT_EQ(seen[1].body, seen[0].body);
    // Searching from "&event=" up to "&start=" checks the whole encoded value; one that was cut
    // short or had something added would not match.
    EXPECT_NE(
        seen[0].body.find("&event=" + UrlEncoding::EncodeFormValue(ProgressEventText(record)) + "&start="),
        std::string::npos)
        << seen[0].body;
}

TEST(LeaderboardNetworkTest, AnErrorStatusLeavesPlaceholders) {
    // The body would be a valid list line, so the placeholders below prove that the status decides
    // and the body is ignored.
    Server server([](const Server::Request&) { return Answer("1=2=950=Ace", 500); });
    Wired wired(Base(server));
    LeaderboardTestWorld& world = wired.world;
    world.Open("LeaderboardScene");
    // One line for each of the two reads, the list and the own place.
    ASSERT_TRUE(world.RunUntil([&] { return world.LogCount("www error leadorboard") == 2; }));
    EXPECT_EQ(world.TextAt("LBSlot1/PositionText").text, "#-");
    EXPECT_EQ(world.TextAt("LBSlot1/ProfileNameText").text, "-");
    EXPECT_EQ(world.TextAt("YourProfileLBSlot/PositionText").text, "#-");
}

TEST(LeaderboardNetworkTest, ARefusedConnectionOnlyLogs) {
    int closed = -1;
    int port = Server::RefusingPort(closed);
    Wired wired("http://127.0.0.1:" + std::to_string(port));
    LeaderboardTestWorld& world = wired.world;
    // The ping goes out only for "ru"; without it the second log line awaited below would not
    // come.
    world.prefs.WriteString("_language", "ru");
    world.Open("MainMenu");
    world.Active().Find<DataSend>()->WWWSendData();
    ASSERT_TRUE(world.RunUntil(
        [&] { return world.Logged("www error rank") && world.Logged("www data send error"); }));
    world.Open("LeaderboardScene");
    ASSERT_TRUE(world.RunUntil([&] { return world.LogCount("www error leadorboard") == 2; }));
    EXPECT_EQ(world.TextAt("LBSlot1/PositionText").text, "#-");
    // Released only after the last request to the port has failed.
    close(closed);
}

TEST(LeaderboardNetworkTest, ASilentServerNeitherBlocksTheFrameLoopNorFillsTheScreen) {
    Server server([](const Server::Request&) {
        Server::Reply reply;
        // The server takes the request but leaves it unanswered, so only the client's own time
        // limit can end it.
        reply.hang = true;
        return reply;
    });
    Wired wired(Base(server));
    // Short limits, set before the scene sends its reads, so that both give up well within the 5
    // allowed at the end.
    wired.curl.SetTimeouts(300ms, 400ms);
    LeaderboardTestWorld& world = wired.world;
    world.Open("LeaderboardScene");

    // Frames that waited for the network would each take up to the client's time limit; these
    // run while both reads are still out.
    world.Frames(30);
    // Placeholders without an error line mean the frames ran through while the reads were still
    // waiting.
    EXPECT_EQ(world.TextAt("LBSlot1/PositionText").text, "#-");
    EXPECT_EQ(world.LogCount("www error leadorboard"), 0);

    // Now the time limits end both reads, one line each, and the placeholders stay.
    ASSERT_TRUE(world.RunUntil([&] { return world.LogCount("www error leadorboard") == 2; }, 5));
    EXPECT_EQ(world.TextAt("LBSlot1/ProfileNameText").text, "-");
    EXPECT_EQ(world.TextAt("YourProfileLBSlot/PositionText").text, "#-");
}

}  // namespace
}  // namespace dh
