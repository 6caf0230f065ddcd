// The HTTP front with short limits, driven through raw sockets on loopback: deadlines that do not
// restart with every byte, the idle limit, the connection caps, bodies and 100-continue.
#include "HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace dh::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each test runs an HttpFront with lowered limits on a port the system picks, its loop on a thread
// of its own, and plays the client through plain blocking sockets. The usual handler echoes
// method, target, client address and body, so the answer text shows what the front parsed. SetUp
// only fills in limits; a test then calls Start or builds a front with its own handler. Stopping
// comes before joining, since the thread sits in Run.
class Socket {
public:
    // Binding to another loopback address makes the front see a different client, which the
    // per-address cap test needs. A successful connect only shows that the kernel finished the
    // handshake, not that the front has accepted the connection.
    Socket(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
        // Short receive timeouts let Read check its own deadline; it can overrun that by up to 50
        // ms.
        timeval timeout{0, 50000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~Socket() { ::close(fd_); }

    bool Send(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Reads what arrives within timeout; closed() tells whether the server closed its side.
    std::string Read(std::chrono::milliseconds timeout, const std::string& until = "") {
        std::string got;
        auto end = Clock::now() + timeout;
        while (Clock::now() < end && (until.empty() || got.find(until) == std::string::npos)) {
            char buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                got.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                closed_ = true;
                break;
            }
        }
        return got;
    }
    // Waits at most timeout for the server to close the connection.
    bool ClosedWithin(std::chrono::milliseconds timeout) {
        // The marker is text the front does not send, so Read runs until the close or the timeout.
        // Whatever arrives meanwhile is thrown away.
        Read(timeout, "\x01never");
        return closed_;
    }
    bool connected() const { return connected_; }

private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
};

const std::string Get = "GET /x HTTP/1.1\r\nHost: t\r\n\r\n";

class HttpFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        limits_.headerDeadline = 400ms;
        limits_.bodyDeadline = 400ms;
        limits_.keepAliveIdle = 300ms;
        limits_.maxConnectionsPerAddress = 3;
        limits_.maxConnections = 5;
        limits_.maxBodyBytes = 64;
        limits_.ioThreads = 2;
        limits_.workerThreads = 2;
    }
    void Start(HttpFront::Handler handler = {}) {
        if (!handler) {
            handler = [](HttpRequest request, HttpFront::Respond respond) {
                HttpReply reply;
                reply.body = request.method + " " + request.target + " " + request.remoteAddress + " [" +
                             request.body + "]";
                respond(std::move(reply));
            };
        }
        front_ = std::make_unique<HttpFront>(limits_, std::move(handler));
        std::string error;
        ASSERT_TRUE(front_->Listen("127.0.0.1", 0, nullptr, false, error, port_)) << error;
        thread_ = std::thread([this] { front_->Run(); });
    }
    void TearDown() override {
        if (front_) {
            front_->Stop();
            thread_.join();
        }
    }

    FrontLimits limits_;
    std::unique_ptr<HttpFront> front_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(HttpFrontTest, AnswersKeepAliveRequestsBodiesAndContinue) {
    Start();
    Socket client(port_);
    ASSERT_TRUE(client.Send(Get + Get));  // two at once: both answered, in order
    std::string two;
    auto answers = [&] {
        size_t count = 0;
        for (size_t at = two.find("GET /x 127.0.0.1 []"); at != std::string::npos;
             at = two.find("GET /x", at + 1)) {
            ++count;
        }
        return count;
    };
    // Reading up to "[]" could return after the first answer, so short reads are collected until
    // both bodies have been counted.
    for (auto end = Clock::now() + 1s; answers() < 2 && Clock::now() < end;) {
        two += client.Read(50ms);
    }
    EXPECT_EQ(two.find("HTTP/1.1 200 OK"), 0u) << two;
    EXPECT_EQ(answers(), 2u) << two;

    ASSERT_TRUE(
        client.Send("POST /p HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n"));
    // The body is held back until the interim reply is here, which shows that the front does not
    // wait for the body first.
    EXPECT_EQ(client.Read(1s, "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(client.Send("a=b&c"));
    EXPECT_NE(client.Read(1s, "]").find("POST /p 127.0.0.1 [a=b&c]"), std::string::npos);

    // One byte over maxBodyBytes. The announced length alone exceeds the cap, and the connection
    // must not be used further.
    ASSERT_TRUE(
        client.Send("POST /p HTTP/1.1\r\nHost: t\r\nContent-Length: 65\r\n\r\n" + std::string(65, 'x')));
    std::string tooLarge = client.Read(1s, "bad request");
    EXPECT_EQ(tooLarge.find("HTTP/1.1 400"), 0u) << tooLarge;
    EXPECT_TRUE(client.ClosedWithin(1s));

    Socket garbage(port_);
    ASSERT_TRUE(garbage.Send("NOT HTTP AT ALL\r\n\r\n"));
    EXPECT_EQ(garbage.Read(1s, "bad request").find("HTTP/1.1 400"), 0u);
}

TEST_F(HttpFrontTest, DeadlinesAreTotalAndDoNotRestartWithEveryByte) {
    Start();
    struct Case {
        const char* what;
        std::string opening;  // sent at once
        bool trickle;         // then one byte every 50 ms
    };
    const Case cases[] = {
        {"headers sent a byte at a time", "GET /x HTTP/1.1\r\n", true},
        {"body sent a byte at a time", "POST /p HTTP/1.1\r\nHost: t\r\nContent-Length: 60\r\n\r\n", true},
        {"nothing sent at all", "", false},
    };
    for (const Case& c : cases) {
        Socket slow(port_);
        ASSERT_TRUE(slow.connected());
        auto begun = Clock::now();
        if (!c.opening.empty()) {
            slow.Send(c.opening);
        }
        bool closed = false;
        // A deadline restarted by each byte would not run out with gaps of about 50 ms; the 3 s
        // bound then ends the loop with closed still false.
        while (!closed && Clock::now() - begun < 3s) {
            if (c.trickle) {
                slow.Send("X");
            }
            closed = slow.ClosedWithin(50ms);
        }
        auto took = Clock::now() - begun;
        EXPECT_TRUE(closed) << c.what;
        EXPECT_LT(took, 1500ms) << c.what;
        // 250 ms lies below both the 300 ms and the 400 ms limit, so a connection cut off at once
        // fails here.
        EXPECT_GE(took, 250ms) << c.what;
    }
    // Two for the trickled cases; whether the silent one counts here too is left open.
    EXPECT_GE(front_->Stats().deadlineClosed.load(), 2u);

    // After an answer the connection may wait only the idle limit for the next request.
    Socket client(port_);
    client.Send(Get);
    EXPECT_NE(client.Read(1s, "[]").find("200 OK"), std::string::npos);
    auto answered = Clock::now();
    EXPECT_TRUE(client.ClosedWithin(2s));
    EXPECT_LT(Clock::now() - answered, 1s);
}

// Every connection the front closes is counted under its reason, for /metrics.
TEST_F(HttpFrontTest, EveryCloseIsCountedByReason) {
    Start();
    const FrontStats& stats = front_->Stats();
    struct Case {
        const char* what;
        std::string sent;
        const std::atomic<uint64_t>* counter;
    };
    const Case cases[] = {
        {"a request line that is not HTTP", "NOT HTTP AT ALL\r\n\r\n", &stats.malformed},
        {"headers over the limit", "GET /x HTTP/1.1\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n",
         &stats.headersTooLarge},
        {"a body over the limit", "POST /p HTTP/1.1\r\nContent-Length: 65\r\n\r\n" + std::string(65, 'x'),
         &stats.bodyTooLarge},
        {"nothing within the idle limit", "", &stats.idleClosed},
        {"headers not finished within their deadline", "GET /x HTTP/1.1\r\n", &stats.deadlineClosed},
    };
    for (const Case& c : cases) {
        uint64_t before = c.counter->load();
        Socket client(port_);
        if (!c.sent.empty()) {
            client.Send(c.sent);
        }
        EXPECT_TRUE(client.ClosedWithin(2s)) << c.what;
        // The front counts once the close is done, which the client may see first.
        for (auto end = Clock::now() + 1s; c.counter->load() == before && Clock::now() < end;) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(c.counter->load(), before + 1) << c.what;
    }
    EXPECT_EQ(stats.malformed.load() + stats.headersTooLarge.load() + stats.bodyTooLarge.load() +
                  stats.idleClosed.load() + stats.deadlineClosed.load(),
              5u)
        << "each close counted once, under one reason";
}

// A client that sends many requests without waiting for the answers gets them all, in order, a
// few at a time, and other clients are answered in between.
TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrderAFewAtATimeAndOthersInBetween) {
    Start();
    Socket pipelining(port_);
    std::string requests;
    for (int i = 0; i < 40; ++i) {
        requests += "GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: t\r\n\r\n";
    }
    auto begun = Clock::now();
    ASSERT_TRUE(pipelining.Send(requests));
    Socket other(port_, "127.0.0.2");
    other.Send(Get);
    EXPECT_NE(other.Read(1s, "[]").find("GET /x 127.0.0.2 []"), std::string::npos);
    auto otherAnswered = Clock::now() - begun;
    std::string answers;
    for (auto end = Clock::now() + 3s; answers.find("GET /39 ") == std::string::npos && Clock::now() < end;) {
        answers += pipelining.Read(50ms);
    }
    auto allAnswered = Clock::now() - begun;
    size_t at = 0;
    for (int i = 0; i < 40; ++i) {
        at = answers.find("GET /" + std::to_string(i) + " ", at);
        ASSERT_NE(at, std::string::npos) << "answer " << i << " missing or out of order";
    }
    EXPECT_LT(otherAnswered, allAnswered) << "the other client waited for the whole pipeline";
    EXPECT_GE(allAnswered, 200ms) << "forty pipelined requests answered at once";
}

// At a cap, a new connection takes the place of the one that has waited longest for a request;
// one that is sending a request keeps its place, and when all are busy the new one is refused.
TEST_F(HttpFrontTest, AtTheCapsNewConnectionsTakeThePlaceOfIdleOnesNeverOfBusyOnes) {
    limits_.headerDeadline = 5s;
    limits_.keepAliveIdle = 5s;
    Start();
    auto waitOpen = [&](uint64_t count) {
        for (auto end = Clock::now() + 2s;
             front_->Stats().openConnections.load() != count && Clock::now() < end;) {
            std::this_thread::sleep_for(1ms);
        }
        return front_->Stats().openConnections.load();
    };
    auto waitIdle = [&](uint64_t count) {
        for (auto end = Clock::now() + 2s; front_->IdleConnections() != count && Clock::now() < end;) {
            std::this_thread::sleep_for(1ms);
        }
        return front_->IdleConnections();
    };
    const std::string started = "GET /x HTTP/1.1\r\n";  // a request on its way
    std::vector<std::unique_ptr<Socket>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.push_back(std::make_unique<Socket>(port_, "127.0.0.1"));
        busy.back()->Send(started);
    }
    ASSERT_EQ(waitOpen(3), 3u);
    ASSERT_EQ(waitIdle(0), 0u) << "the front has read the start of each request";
    Socket fourth(port_, "127.0.0.1");
    EXPECT_TRUE(fourth.ClosedWithin(1s)) << "over the cap of one address, whose connections are all busy";
    EXPECT_EQ(front_->Stats().refusedPerAddress.load(), 1u);

    Socket oldestIdle(port_, "127.0.0.2");
    ASSERT_EQ(waitOpen(4), 4u);
    ASSERT_EQ(waitIdle(1), 1u);
    Socket idle(port_, "127.0.0.3");
    ASSERT_EQ(waitOpen(5), 5u);
    ASSERT_EQ(waitIdle(2), 2u);
    // At the cap for all: the newcomer gets in, the connection idle longest goes.
    Socket newcomer(port_, "127.0.0.4");
    newcomer.Send(Get);
    EXPECT_NE(newcomer.Read(1s, "[]").find("GET /x 127.0.0.4 []"), std::string::npos);
    EXPECT_TRUE(oldestIdle.ClosedWithin(1s));
    EXPECT_FALSE(idle.ClosedWithin(100ms));
    EXPECT_EQ(front_->Stats().evicted.load(), 1u);

    // One of the first address's connections finishes its request and waits for the next: the
    // next connection of that address takes its place.
    busy[0]->Send("Host: t\r\n\r\n");
    EXPECT_NE(busy[0]->Read(1s, "[]").find("200 OK"), std::string::npos);
    ASSERT_EQ(waitIdle(3), 3u) << "idle now: the answered one, the third address and the newcomer";
    Socket again(port_, "127.0.0.1");
    again.Send(Get);
    EXPECT_NE(again.Read(1s, "[]").find("GET /x 127.0.0.1 []"), std::string::npos);
    EXPECT_TRUE(busy[0]->ClosedWithin(1s));
    EXPECT_EQ(front_->Stats().evicted.load(), 2u);
    EXPECT_EQ(front_->Stats().refusedPerAddress.load(), 1u);

    // Everyone busy at the cap for all: refused.
    for (Socket* open : {&idle, &newcomer, &again}) {
        open->Send(started);
    }
    ASSERT_EQ(waitOpen(5), 5u);
    for (auto end = Clock::now() + 2s; front_->IdleConnections() > 0 && Clock::now() < end;) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(front_->IdleConnections(), 0u);
    Socket refused(port_, "127.0.0.5");
    EXPECT_TRUE(refused.ClosedWithin(1s));
    EXPECT_EQ(front_->Stats().refusedTotal.load(), 1u);
    EXPECT_EQ(front_->Stats().evicted.load(), 2u);
}

// A file body needs only a minimum rate: a client that keeps taking it gets it whole however long
// that lasts, and one that stops taking it is closed all the same.
TEST_F(HttpFrontTest, AFileReachesAClientThatKeepsTakingItAndAStalledOneIsClosed) {
    limits_.writeDeadline = 300ms;
    limits_.sendRateWindow = 1s;
    limits_.minSendRate = 256 * 1024;
    std::string path = testing::TempDir() + "dh-front-file-" + std::to_string(::getpid());
    // Larger than the kernel's send buffer (up to 4 MiB on loopback), so the client's pace counts.
    std::string content(12 << 20, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i % 251);
    }
    { std::ofstream(path, std::ios::binary) << content; }
    constexpr size_t Offset = 1000;  // a slice from the middle, as a range answer sends
    Start([&](HttpRequest, HttpFront::Respond respond) {
        HttpReply reply;
        reply.file = std::make_shared<FileSlice>(::open(path.c_str(), O_RDONLY | O_CLOEXEC), Offset,
                                                 content.size() - Offset);
        respond(std::move(reply));
    });

    // A small receive window, so the client's own pace (about 6 MiB/s, far above the minimum
    // even when a busy machine holds the client back now and then) is what the server sees.
    auto paced = [&](int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int window = 64 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote), 0);
        timeval timeout{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::send(fd, Get.data(), Get.size(), MSG_NOSIGNAL);
        return fd;
    };
    int reader = paced(port_);
    std::string got;
    auto begun = Clock::now();
    for (char buffer[65536];;) {
        ssize_t n = ::recv(reader, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
        size_t head = got.find("\r\n\r\n");
        if (head != std::string::npos && got.size() - head - 4 >= content.size() - Offset) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::close(reader);
    size_t head = got.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    EXPECT_NE(got.find("Content-Length: " + std::to_string(content.size() - Offset)), std::string::npos);
    EXPECT_GT(Clock::now() - begun, 3 * limits_.writeDeadline) << "the file must outlast a fixed deadline";
    EXPECT_TRUE(got.substr(head + 4) == content.substr(Offset)) << got.size() - head - 4 << " bytes";
    EXPECT_EQ(front_->Stats().deadlineClosed.load(), 0u);

    // Stops taking after the first bytes: closed once the buffers between are full and a window passes.
    int stalled = paced(port_);
    char first[4096];
    EXPECT_GT(::recv(stalled, first, sizeof first, 0), 0);
    auto stalledAt = Clock::now();
    while (front_->Stats().deadlineClosed.load() == 0 && Clock::now() - stalledAt < 8s) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(front_->Stats().deadlineClosed.load(), 1u);
    EXPECT_LT(Clock::now() - stalledAt, 4s) << "within about two windows once the buffers are full";
    ::close(stalled);
    std::remove(path.c_str());
}

TEST_F(HttpFrontTest, StopAnswersTheRequestInProgress) {
    std::atomic<bool> entered{false};
    // The answer takes a while on a worker, as an upload waiting for its commit does.
    front_ = std::make_unique<HttpFront>(limits_, [&](HttpRequest, HttpFront::Respond respond) {
        entered = true;
        // Offload moves the wait to a worker, so the handler returns at once and the answer comes
        // later through the copied respond.
        front_->Offload([respond] {
            std::this_thread::sleep_for(300ms);
            HttpReply reply;
            reply.body = "late but whole";
            respond(std::move(reply));
        });
    });
    std::string error;
    ASSERT_TRUE(front_->Listen("127.0.0.1", 0, nullptr, false, error, port_)) << error;
    thread_ = std::thread([this] { front_->Run(); });
    Socket client(port_);
    client.Send(Get);
    // Stop must arrive while the request is in progress, so the test waits until the handler has
    // been entered.
    while (!entered) {
        std::this_thread::sleep_for(5ms);
    }
    front_->Stop();
    thread_.join();
    // The front is destroyed before the client reads, so the whole answer must already have been
    // handed to the socket. It also makes TearDown skip its stop and join.
    front_.reset();
    std::string answer = client.Read(1s, "whole");
    EXPECT_NE(answer.find("late but whole"), std::string::npos) << answer;
    // The request did not ask for a close, so this header comes from the stopping front.
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
}

}  // namespace
}  // namespace dh::test
