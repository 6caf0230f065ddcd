/*
 * Starts requests against the fake, moves them on with Poll and then inspects the request objects.
 * An answer reaches a request in one of three ways: registered beforehand by URL and delivered on
 * Poll, given by hand through the static Complete and Fail, or forced by CancelAll. Pending lists
 * what still waits, while Sent keeps a record of what was started.
 */
#include "platform/net/FakeHttpClient.h"

#include <gtest/gtest.h>

namespace dh {
namespace {

using Outcome = HttpResponse::Outcome;

TEST(FakeHttpClient, AnswersRegisteredUrlsOnTheNextPoll) {
    FakeHttpClient client;
    client.SetSuccess("https://lb.example/inapp/toplist.php", "1=0=50=Ace");
    client.SetHttpError("https://lb.example/inapp/getrank.php?id=1", 500, "oops");
    client.SetConnectionFailure("https://lb.example/inapp/u.php");

    auto top = client.Get("https://lb.example/inapp/toplist.php");
    auto rank = client.Get("https://lb.example/inapp/getrank.php?id=1");
    auto ping = client.Get("https://lb.example/inapp/u.php");
    // Even a registered answer must not arrive inside Get, so callers see the same delay as with a
    // real transfer.
    EXPECT_FALSE(top->IsDone());
    client.Poll();
    ASSERT_TRUE(top->IsDone() && rank->IsDone() && ping->IsDone());
    EXPECT_EQ(top->Response().outcome, Outcome::Success);
    EXPECT_EQ(top->Response().body, "1=0=50=Ace");
    EXPECT_EQ(rank->Response().outcome, Outcome::HttpError);
    EXPECT_EQ(rank->Response().status, 500);
    EXPECT_EQ(ping->Response().outcome, Outcome::ConnectionFailure);
}

TEST(FakeHttpClient, UnansweredRequestsWaitForTheTest) {
    FakeHttpClient client;
    auto first = client.Get("https://lb.example/a");
    auto second = client.PostForm("https://lb.example/b", {{"RankField", "id=1&username=A b"}});
    auto dropped = client.Get("https://lb.example/c");
    // A request whose last handle is gone leaves Pending, so two of three remain, yet Sent still
    // counts all three below.
    dropped.reset();
    client.Poll();
    auto pending = client.Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], first);

    // Status 404 makes this an HttpError although a body was supplied.
    FakeHttpClient::Complete(*first, "body", 404);
    FakeHttpClient::Fail(*second, "no route");
    EXPECT_EQ(first->Response().outcome, Outcome::HttpError);
    EXPECT_EQ(second->Response().error, "no route");
    FakeHttpClient::Complete(*second, "late");  // the first outcome stands
    EXPECT_EQ(second->Response().outcome, Outcome::ConnectionFailure);
    client.Poll();
    EXPECT_TRUE(client.Pending().empty());

    ASSERT_EQ(client.Sent().size(), 3u);
    EXPECT_EQ(client.Sent()[1].method, "POST");
    EXPECT_EQ(client.Sent()[1].contentType, "application/x-www-form-urlencoded");
    // The value's own = and & are escaped, so they cannot split the field; its space becomes +.
    EXPECT_EQ(client.Sent()[1].body, "RankField=id%3D1%26username%3DA+b");
}

TEST(FakeHttpClient, CancelAllFailsWhatIsPending) {
    FakeHttpClient client;
    auto request = client.Get("https://lb.example/a");
    client.CancelAll();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Response().outcome, Outcome::ConnectionFailure);
    EXPECT_EQ(request->Response().error, "cancelled");
    EXPECT_TRUE(client.Pending().empty());
}

}  // namespace
}  // namespace dh
