// The real HTTP client against a server on 127.0.0.1 that each test starts for itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "common/LoopbackHttpServer.h"
#include "platform/backend/curl/CurlHttpClient.h"
#include "platform/net/UrlEncoding.h"
#include "platform/support/CapturedLog.h"
#include "platform/support/TlsTestServer.h"

namespace dh {
namespace {

using Outcome = HttpResponse::Outcome;
using Server = test::LoopbackHttpServer;
using namespace std::chrono_literals;

// Runs the frame loop's part (Poll) until the request is done or the limit passes.
bool AwaitDone(CurlHttpClient& client, const std::shared_ptr<HttpRequest>& request,
               std::chrono::milliseconds limit = 10s) {
    // A steady clock, so that setting the system time during a test can't stretch or cut the
    // limit.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        // Poll may just have finished the request, and waiting then would only lose up to 10 ms.
        if (!request->IsDone())
            client.WaitForActivity(10ms);
    }
    // Asked afresh, so a request that finished in the last Poll counts as done even if the
    // deadline passed meanwhile.
    return request->IsDone();
}

// By default a successful plain text reply that names no character set; the character set tests
// pass their own content type.
Server::Reply Text(std::string body, int status = 200, std::string contentType = "text/plain") {
    Server::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

TEST(CurlHttpClient, GetDeliversStatusAndBody) {
    Server server([](const Server::Request&) { return Text("1=3=380=Ace\n2=0=150=Бета"); });
    CurlHttpClient client;
    auto request = client.Get(server.Url("/inapp/toplist.php"));
    EXPECT_FALSE(request->IsDone()) << "a request must not finish inside Get";
    ASSERT_TRUE(AwaitDone(client, request));
    EXPECT_EQ(request->Response().outcome, Outcome::Success) << request->Response().error;
    EXPECT_EQ(request->Response().status, 200);
    EXPECT_EQ(request->Response().body, "1=3=380=Ace\n2=0=150=Бета");
    // A finished request must leave the client's count even though the test still holds it.
    EXPECT_EQ(client.InFlight(), 0u);

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/inapp/toplist.php");
    // A plain GET carries no body, and so no content type, and a fresh client has no cookie to
    // send.
    EXPECT_TRUE(seen[0].body.empty());
    EXPECT_FALSE(seen[0].headers.count("content-type"));
    EXPECT_FALSE(seen[0].headers.count("cookie"));
}

TEST(CurlHttpClient, PostSendsTheFormEncodedBodyWithItsContentType) {
    Server server([](const Server::Request&) { return Text("ok"); });
    CurlHttpClient client;
    // The value contains the form format's own signs (&, = and +) as well as a space and Cyrillic
    // letters, so sending it unencoded would split it into several fields or change its text.
    const std::string rank = "id=17000000001234&username=A ce&=+Дуэль&score=380&profileImageNumber=2";
    auto request = client.PostForm(server.Url("/inapp/updatedb.php"), {{"RankField", rank}});
    ASSERT_TRUE(AwaitDone(client, request));
    EXPECT_EQ(request->Response().outcome, Outcome::Success) << request->Response().error;

    // A long value as well: curl would otherwise ask for "100 Continue" and stall on it.
    auto longRequest =
        client.PostForm(server.Url("/inapp/updatedb.php"), {{"RankField", std::string(5000, 'x')}});
    ASSERT_TRUE(AwaitDone(client, longRequest));
    EXPECT_EQ(longRequest->Response().outcome, Outcome::Success) << longRequest->Response().error;

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/inapp/updatedb.php");
    EXPECT_EQ(seen[0].headers["content-type"], "application/x-www-form-urlencoded");
    // A space turns into +, a real + into %2B, and letters outside ASCII into their UTF-8 bytes,
    // so Д becomes %D0%94.
    EXPECT_EQ(seen[0].body,
              "RankField=id%3D17000000001234%26username%3DA+ce%26%3D%2B%D0%94%D1%83%D1%8D%D0%BB%D1%8C"
              "%26score%3D380%26profileImageNumber%3D2");
    // Decoding must give back a single field with the original value, which shows that the & and =
    // inside it did not act as separators.
    auto fields = UrlEncoding::DecodeForm(seen[0].body);
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 1u);
    EXPECT_EQ((*fields)[0].second, rank);
    EXPECT_EQ(seen[1].body, "RankField=" + std::string(5000, 'x'));
    EXPECT_FALSE(seen[1].headers.count("expect"));
}

TEST(CurlHttpClient, StatusDecidesBetweenHttpErrorAndSuccess) {
    struct Case {
        int status;
        Outcome outcome;
    };
    // Of these, only the 2xx statuses are a success. 302 is an error because redirects are not
    // followed, so the caller gets the redirect reply itself.
    for (Case c :
         {Case{500, Outcome::HttpError}, Case{404, Outcome::HttpError}, Case{400, Outcome::HttpError},
          Case{200, Outcome::Success}, Case{204, Outcome::Success}, Case{302, Outcome::HttpError}}) {
        SCOPED_TRACE(c.status);
        // The handler reads c by reference, which works because the server is created inside the
        // loop body and is gone before c is.
        Server server([&](const Server::Request&) {
            Server::Reply reply =
                Text(c.status == 204 ? "" : "server says " + std::to_string(c.status), c.status);
            // Without a Location header there would be nothing to follow, and the single request
            // counted at the end would prove nothing.
            if (c.status == 302)
                reply.extraHeaders.push_back("Location: http://192.0.2.7/elsewhere");
            return reply;
        });
        CurlHttpClient client;
        test::CapturedLog log;
        auto request = client.Get(server.Url("/inapp/toplist.php"));
        ASSERT_TRUE(AwaitDone(client, request));
        EXPECT_EQ(request->Response().outcome, c.outcome) << request->Response().error;
        EXPECT_EQ(request->Response().status, c.status);
        // A 204 reply has no body by definition. For the other statuses, errors included, the body
        // must still reach the caller.
        if (c.status != 204) {
            EXPECT_EQ(request->Response().body, "server says " + std::to_string(c.status));
        }
        if (c.outcome == Outcome::HttpError) {
            EXPECT_TRUE(log.Has({"http:", "/inapp/toplist.php"}));
        }
        EXPECT_EQ(server.Requests().size(), 1u) << "the redirect must not be followed";
    }
}

TEST(CurlHttpClient, ARefusedConnectionIsAConnectionFailure) {
    // Filled in by RefusingPort with a descriptor that this test has to close, which it does only
    // after the request has ended.
    int closed = -1;
    int port = test::LoopbackHttpServer::RefusingPort(closed);
    CurlHttpClient client;
    test::CapturedLog log;
    auto request = client.Get("http://127.0.0.1:" + std::to_string(port) + "/inapp/u.php");
    ASSERT_TRUE(AwaitDone(client, request));
    close(closed);
    EXPECT_EQ(request->Response().outcome, Outcome::ConnectionFailure);
    EXPECT_FALSE(request->Response().error.empty());
    EXPECT_TRUE(log.Has({"http:", "/inapp/u.php", "failed"}));
}

TEST(CurlHttpClient, AServerThatNeverAnswersIsEndedByTheTimeLimit) {
    Server server([](const Server::Request&) {
        Server::Reply reply;
        reply.hang = true;
        return reply;
    });
    CurlHttpClient client;
    // The server takes the request and then stays silent, so the second, longer limit has to end
    // it. The 250 ms checked at the end lies between the two values: a client that gave up at 200
    // ms would fail, and one that stops at 300 ms has 50 ms to spare.
    client.SetTimeouts(200ms, 300ms);
    auto started = std::chrono::steady_clock::now();
    auto request = client.Get(server.Url("/inapp/toplist.php"));
    // This 5 s limit belongs to the test. It is far above the client's own, so reaching it means
    // the client's limit did not work.
    ASSERT_TRUE(AwaitDone(client, request, 5s)) << "the time limit did not end the request";
    EXPECT_EQ(request->Response().outcome, Outcome::ConnectionFailure);
    EXPECT_NE(request->Response().error.find("timed out"), std::string::npos) << request->Response().error;
    EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);
}

TEST(CurlHttpClient, ABodyOverOneMebibyteIsAFailure) {
    constexpr size_t kLimit = 1024 * 1024;
    struct Case {
        const char* name;
        size_t size;
        bool sendLength;
        Outcome outcome;
    };
    // The limit is 1048576 bytes, and that size is still accepted; one byte more is not. With an
    // announced length the client can tell from the headers, but without one it has to count the
    // bytes as they arrive, which is why the oversized body is tried both ways.
    for (Case c : {Case{"announced too big", kLimit + 1, true, Outcome::ConnectionFailure},
                   Case{"too big, length unknown", kLimit + 1, false, Outcome::ConnectionFailure},
                   Case{"far too big, length unknown", 3 * kLimit, false, Outcome::ConnectionFailure},
                   Case{"exactly the limit", kLimit, true, Outcome::Success}}) {
        SCOPED_TRACE(c.name);
        Server server([&](const Server::Request&) {
            Server::Reply reply = Text(std::string(c.size, 'a'));
            reply.sendLength = c.sendLength;
            return reply;
        });
        CurlHttpClient client;
        auto request = client.Get(server.Url("/big"));
        ASSERT_TRUE(AwaitDone(client, request));
        EXPECT_EQ(request->Response().outcome, c.outcome) << request->Response().error;
        if (c.outcome == Outcome::Success) {
            EXPECT_EQ(request->Response().body.size(), kLimit);
        } else {
            // A failed request hands over nothing, not even the part that had arrived before the
            // limit was hit.
            EXPECT_TRUE(request->Response().body.empty());
        }
    }
}

TEST(CurlHttpClient, PlainHttpToAnotherMachineFailsAtOnce) {
    CurlHttpClient client;
    test::CapturedLog log;
    auto request = client.Get("http://192.0.2.10/inapp/u.php");
    // Done without a single Poll: the address is turned down inside Get, whereas a request that
    // goes out must not finish there.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Response().outcome, Outcome::ConnectionFailure);
    EXPECT_TRUE(log.Has({"http:", "refused", "http://192.0.2.10/inapp/u.php"}));
    EXPECT_EQ(client.InFlight(), 0u);

    // The same rule for a post, and for a host given by name instead of by number.
    auto post = client.PostForm("http://leaderboard.example/inapp/updatedb.php", {{"RankField", "x"}});
    EXPECT_TRUE(post->IsDone());
    EXPECT_EQ(post->Response().outcome, Outcome::ConnectionFailure);
}

TEST(CurlHttpClient, OnlyHttpsOrLoopbackHttpAddressesAreAccepted) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // https may go to other machines, plain http only to this one: any address starting with 127,
    // localhost in either letter case, or the IPv6 loopback. The refused cases include names that
    // merely begin like a loopback host, other schemes, and addresses with no host. In the last
    // three, loopback appears on one side of an @ while the real host is the other: text before @
    // is user information, unless a # or ? has already ended the host.
    for (Case c : {Case{"https://leaderboard.example/inapp/toplist.php", true},
                   Case{"http://127.0.0.1:8080/inapp/u.php", true},
                   Case{"http://127.200.3.4/", true},
                   Case{"http://localhost:1234/x", true},
                   Case{"http://LOCALHOST/x", true},
                   Case{"http://[::1]:99/x", true},
                   Case{"http://10.0.0.1/", false},
                   Case{"http://128.0.0.1/", false},
                   Case{"http://localhost.example/", false},
                   Case{"http://127.0.0.1.example/", false},
                   Case{"http://[::2]/", false},
                   Case{"http://example.com/", false},
                   Case{"ftp://127.0.0.1/", false},
                   Case{"file:///etc/passwd", false},
                   Case{"", false},
                   Case{"/inapp/u.php", false},
                   Case{"https://", false},
                   Case{"http://", false},
                   Case{"http://127.0.0.1@192.0.2.1/", false},
                   Case{"http://192.0.2.1#@127.0.0.1/", false},
                   Case{"http://192.0.2.1?@127.0.0.1/", false}}) {
        SCOPED_TRACE(c.url);
        // RefusalOf gives the reason for turning an address down, and an empty string when it is
        // accepted.
        EXPECT_EQ(CurlHttpClient::RefusalOf(c.url).empty(), c.allowed) << CurlHttpClient::RefusalOf(c.url);
    }
}

TEST(CurlHttpClient, TlsCertificatesAreVerified) {
    test::TlsTestServer server;
    // The HTTPS server can't be started everywhere, so its absence skips the test and gives the
    // reason instead of failing.
    if (!server.Started())
        GTEST_SKIP() << "no test HTTPS server: " << server.Why();
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";

    // Knows nothing of the test server's authority, so the connection has to fail during the
    // certificate check, and the log has to say so.
    CurlHttpClient untrusting;
    test::CapturedLog log;
    auto refused = untrusting.Get(url);
    ASSERT_TRUE(AwaitDone(untrusting, refused));
    EXPECT_EQ(refused->Response().outcome, Outcome::ConnectionFailure) << "an unknown authority was trusted";
    EXPECT_TRUE(log.Has({"http:", "failed", "certificate"})) << refused->Response().error;

    CurlHttpClient trusting;
    // Set before the first Get, and only on this client. Against the same server and address, the
    // extra authority is the one difference between the two clients.
    trusting.SetExtraCaFile(server.CaFile().string());
    auto accepted = trusting.Get(url);
    ASSERT_TRUE(AwaitDone(trusting, accepted));
    EXPECT_EQ(accepted->Response().outcome, Outcome::Success) << accepted->Response().error;
    EXPECT_NE(accepted->Response().body.find("<HTML>"), std::string::npos);

    // The certificate names 127.0.0.1 only; the same server under another name is refused.
    auto otherName = trusting.Get("https://localhost:" + std::to_string(server.Port()) + "/");
    // This client does know the authority, so a valid signature is not enough: the name in the
    // address has to match too.
    ASSERT_TRUE(AwaitDone(trusting, otherName));
    EXPECT_EQ(otherName->Response().outcome, Outcome::ConnectionFailure);
}

TEST(CurlHttpClient, BodiesInOtherCharacterSetsArriveAsUtf8) {
    struct Case {
        const char* contentType;
        std::string bytes;
        Outcome outcome;
        std::string text;
    };
    // The same six-letter word in two single-byte character sets, one byte to a letter. The bytes
    // differ, but both must arrive as the same UTF-8 text.
    const std::string privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
    const std::string privetKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
    // The character set name may be quoted and may follow the semicolon without a space, and a
    // reply that names none is taken as UTF-8. An unknown name fails the request, so the caller
    // never gets text in an unknown encoding. //IGNORE is a conversion option that iconv
    // understands, not part of a character set's name, so it is refused as well.
    for (const Case& c : {
             Case{"text/plain; charset=windows-1251", privet1251, Outcome::Success, "Привет"},
             Case{"text/plain;charset=\"KOI8-R\"", privetKoi8, Outcome::Success, "Привет"},
             Case{"text/plain; charset=ISO-8859-1", "caf\xE9", Outcome::Success, "café"},
             Case{"text/plain; charset=utf-8", "Привет", Outcome::Success, "Привет"},
             Case{"text/plain", "Привет", Outcome::Success, "Привет"},
             Case{"text/plain; charset=x-martian", "hello", Outcome::ConnectionFailure, ""},
             Case{"text/plain; charset=UTF-8//IGNORE", "hello", Outcome::ConnectionFailure, ""},
         }) {
        SCOPED_TRACE(c.contentType);
        Server server([&](const Server::Request&) { return Text(c.bytes, 200, c.contentType); });
        CurlHttpClient client;
        test::CapturedLog log;
        auto request = client.Get(server.Url("/inapp/getrank.php?id=17"));
        ASSERT_TRUE(AwaitDone(client, request));
        EXPECT_EQ(request->Response().outcome, c.outcome) << request->Response().error;
        // For the refused character sets the expected text is empty, so the raw bytes must not be
        // passed on either.
        EXPECT_EQ(request->Response().body, c.text);
        if (c.outcome != Outcome::Success) {
            EXPECT_NE(request->Response().error.find("character set"), std::string::npos);
            EXPECT_TRUE(log.Has({"http:", "character set"}));
        }
    }
}

TEST(CurlHttpClient, InvalidUtf8IsReplacedAndLogged) {
    Server server(
        [](const Server::Request&) { return Text("ok \xFF\xFE end", 200, "text/plain; charset=utf-8"); });
    CurlHttpClient client;
    test::CapturedLog log;
    auto request = client.Get(server.Url("/inapp/toplist.php"));
    ASSERT_TRUE(AwaitDone(client, request));
    EXPECT_EQ(request->Response().outcome, Outcome::Success);
    // The bytes FF and FE can't occur in UTF-8. Each one becomes its own replacement character,
    // U+FFFD, written EF BF BD, and the text around them stays. Unlike an unknown character set,
    // this leaves the request a success.
    EXPECT_EQ(request->Response().body, "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
    EXPECT_TRUE(log.Has({"http:", "not valid", "replaced"}));
}

TEST(CurlHttpClient, CancelAllAndDroppedRequestsEndCleanly) {
    Server server([](const Server::Request&) {
        Server::Reply reply;
        reply.hang = true;
        return reply;
    });
    CurlHttpClient client;
    auto kept = client.Get(server.Url("/inapp/toplist.php"));
    auto dropped = client.PostForm(server.Url("/inapp/updatedb.php"), {{"RankField", "x"}});
    // Up to 20 waits of 5 ms, about 100 ms at most, let both transfers get going. The server never
    // answers, so both must still be in flight afterwards.
    for (int i = 0; i < 20; ++i) {
        client.Poll();
        client.WaitForActivity(5ms);
    }
    EXPECT_EQ(client.InFlight(), 2u);
    // Gives up the test's only pointer to this request. The client notices at the next Poll and
    // drops the transfer, while the request that is still held goes on.
    dropped.reset();
    client.Poll();
    EXPECT_EQ(client.InFlight(), 1u) << "a request nobody holds must be let go";
    EXPECT_FALSE(kept->IsDone());

    // Finishes what is left on the spot, with no Poll in between, so whoever holds a request sees
    // it done with the error "cancelled" and isn't left waiting.
    client.CancelAll();
    EXPECT_EQ(client.InFlight(), 0u);
    ASSERT_TRUE(kept->IsDone());
    EXPECT_EQ(kept->Response().outcome, Outcome::ConnectionFailure);
    EXPECT_EQ(kept->Response().error, "cancelled");
    client.Poll();  // nothing left to do, nothing breaks
}

TEST(CurlHttpClient, ARequestOutlivesItsClient) {
    Server server([](const Server::Request&) {
        Server::Reply reply;
        reply.hang = true;
        return reply;
    });
    // Declared outside the inner block, so the client is destroyed while this request is still
    // held and unanswered. Destroying the client must finish the request as CancelAll does, and
    // the response must stay readable afterwards.
    std::shared_ptr<HttpRequest> request;
    {
        CurlHttpClient client;
        request = client.Get(server.Url("/inapp/u.php"));
        client.Poll();
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Response().error, "cancelled");
}

}  // namespace
}  // namespace dh
