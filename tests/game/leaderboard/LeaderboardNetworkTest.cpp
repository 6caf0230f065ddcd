// The leaderboard's requests through the game's real HTTP client against a small server on
// 127.0.0.1: what reaches the wire, and that a refused, failing or silent server costs the
// player nothing but placeholders and a log line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <set>

#include "common/LoopbackHttpServer.h"
#include "game/leaderboard/DataSend.h"
#include "game/support/LeaderboardTestWorld.h"
#include "platform/backend/curl/CurlHttpClient.h"
#include "platform/net/UrlEncoding.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

using Server = test::LoopbackHttpServer;
using test::LeaderboardRankFields;
using test::LeaderboardTestWorld;
using namespace std::chrono_literals;

Server::Reply Answer(std::string body, int status = 200) {
    Server::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// A world whose requests go to `server` through the real client.
struct Wired {
    LeaderboardTestWorld world;
    CurlHttpClient curl;
    explicit Wired(const std::string& base) {
        world.rt.SetHttp(&curl);
        world.rt.SetLeaderboardUrl(base);
    }
    ~Wired() { curl.CancelAll(); }
};

std::string Base(const Server& server) {
    return "http://127.0.0.1:" + std::to_string(server.Port());
}

TEST(LeaderboardNetworkTest, MenuUploadAndBoardReadsReachTheServerAsTheyShould) {
    Server server([](const Server::Request& request) {
        if (request.target == "/inapp/toplist.php")
            return Answer("1=2=950=Бета\n2=0=380=Ace & Co\n");
        if (request.target.rfind("/inapp/getrank.php?id=", 0) == 0)
            return Answer("2=17");
        return Answer("");
    });
    Wired wired(Base(server));
    LeaderboardTestWorld& world = wired.world;
    world.prefs.WriteString("_nickName", "A&B = C");
    world.prefs.WriteInt("c_player_xp", 30);
    world.prefs.WriteInt("c_player_lvl", 2);

    world.Open("MainMenu");
    ASSERT_TRUE(world.RunUntil([&] { return world.Logged("Rank form upload completed!"); }));
    const std::string id = world.prefs.ReadString("_id");

    world.Open("LeaderboardScene");
    ASSERT_TRUE(world.RunUntil([&] {
        return world.LogCount("GetWWWYourProfileLB2=17") == 1 &&
               world.Logged("1=2=950=Бета\n2=0=380=Ace & Co\n");
    }));
    EXPECT_EQ(world.Row(0), "#1 | 2 | 950 power | Бета");
    EXPECT_EQ(world.Row(1), "#2 | 0 | 380 power | Ace & Co");
    EXPECT_EQ(world.Row(-1), "#2 | 0 | 180 power | A&B = C\n(you)");

    std::vector<Server::Request> seen = server.Requests();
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

TEST(LeaderboardNetworkTest, AnErrorStatusLeavesPlaceholders) {
    Server server([](const Server::Request&) { return Answer("1=2=950=Ace", 500); });
    Wired wired(Base(server));
    LeaderboardTestWorld& world = wired.world;
    world.Open("LeaderboardScene");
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
    world.prefs.WriteString("_language", "ru");
    world.Open("MainMenu");
    world.Active().Find<DataSend>()->WWWSendData();
    ASSERT_TRUE(world.RunUntil(
        [&] { return world.Logged("www error rank") && world.Logged("www data send error"); }));
    world.Open("LeaderboardScene");
    ASSERT_TRUE(world.RunUntil([&] { return world.LogCount("www error leadorboard") == 2; }));
    EXPECT_EQ(world.TextAt("LBSlot1/PositionText").text, "#-");
    close(closed);
}

TEST(LeaderboardNetworkTest, ASilentServerNeitherBlocksTheFrameLoopNorFillsTheScreen) {
    Server server([](const Server::Request&) {
        Server::Reply reply;
        reply.hang = true;
        return reply;
    });
    Wired wired(Base(server));
    wired.curl.SetTimeouts(300ms, 400ms);
    LeaderboardTestWorld& world = wired.world;
    world.Open("LeaderboardScene");

    // Frames that waited for the network would each take up to the client's time limit; these
    // run while both reads are still out.
    world.Frames(30);
    EXPECT_EQ(world.TextAt("LBSlot1/PositionText").text, "#-");
    EXPECT_EQ(world.LogCount("www error leadorboard"), 0);

    ASSERT_TRUE(world.RunUntil([&] { return world.LogCount("www error leadorboard") == 2; }, 5));
    EXPECT_EQ(world.TextAt("LBSlot1/ProfileNameText").text, "-");
    EXPECT_EQ(world.TextAt("YourProfileLBSlot/PositionText").text, "#-");
}

}  // namespace
}  // namespace dh
