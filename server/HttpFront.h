#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileSlice.h"

namespace dh {

// One request as the board's handlers see it, whatever HTTP front received it.
struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
    std::string remoteAddress;
    std::string acceptEncoding;
    std::string ifNoneMatch;
    std::string range;           // Range
    std::string ifRange;         // If-Range
    bool adminListener = false;  // came in on the operators' address
};

struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Instead of body: a file the front streams as the client takes it (large web files).
    std::shared_ptr<FileSlice> file;
    // Set for an answer to HEAD: the length a GET's body would have had.
    std::optional<size_t> headLength;
};

// What an internet-facing front must bound. Every deadline is total: a client sending a byte at a
// time gains nothing over one sending nothing. The one exception is a file body (a web file of the
// game, megabytes): a phone on a slow link needs minutes for it, so it must only keep taking at
// least minSendRate bytes a second, judged over each sendRateWindow. A client that stalls or
// trickles is still closed within about two windows.
struct FrontLimits {
    std::chrono::milliseconds headerDeadline{10000};  // request line and headers, from the first byte
    std::chrono::milliseconds bodyDeadline{10000};    // the body, from the end of the headers
    std::chrono::milliseconds keepAliveIdle{5000};    // waiting for the next request (and the first)
    std::chrono::milliseconds writeDeadline{10000};   // sending an answer (a file answer's headers)
    std::chrono::milliseconds sendRateWindow{10000};  // a file body: judged over this long
    size_t minSendRate = 8 * 1024;                    // a file body: bytes a second, at least
    // Caps on open connections. Near the cap for all (within a tenth of it), and at the cap of one
    // address, a new connection takes the place of the one that has waited longest without a
    // request (for its first one, or between two); one that is sending a request keeps its place.
    size_t maxConnectionsPerAddress = 64;
    size_t maxConnections = 10000;
    size_t maxHeaderBytes = 8192;
    size_t maxBodyBytes = 4096;
    unsigned ioThreads = 0;  // 0: half the processors the server may use, 2 to 16
    unsigned workerThreads = 64;
};

// Counters an operator reads on /metrics: every connection the front refuses or closes before
// the client does is counted under one reason.
struct FrontStats {
    std::atomic<uint64_t> openConnections{0};
    std::atomic<uint64_t> acceptedConnections{0};
    std::atomic<uint64_t> refusedPerAddress{0};  // over the cap for one client address, none idle
    std::atomic<uint64_t> refusedTotal{0};       // over the cap for all, none idle
    std::atomic<uint64_t> evicted{0};            // idle, closed to make room for a new connection
    std::atomic<uint64_t> deadlineClosed{0};     // headers, body, handshake or answer too slow
    std::atomic<uint64_t> idleClosed{0};         // no request within the idle limit
    std::atomic<uint64_t> unreadAnswers{0};      // pipelined answers the client did not take in time
    std::atomic<uint64_t> descriptorExhausted{0};
    std::atomic<uint64_t> malformed{0};        // a request that is not HTTP (400)
    std::atomic<uint64_t> headersTooLarge{0};  // 400
    std::atomic<uint64_t> bodyTooLarge{0};     // 400
};

struct TlsFiles {
    std::string certFile;
    std::string keyFile;
};

// The event-driven HTTP/1.1 (and HTTPS) front: a few threads, each with its own event loop, wait
// on every open connection at once, so idle and slow connections cost a little memory and no
// thread. The handler gets each complete request on such a thread and answers it through
// `respond`, at once or later from any thread; work that may wait (a disk commit, Redis) it hands
// to Offload(), a pool of worker threads, so the loops never wait. Listen() once per address,
// then Run() on one thread; Stop() from any other thread ends Run() once the requests already
// received are answered.
class HttpFront {
public:
    using Respond = std::function<void(HttpReply)>;
    // Must call respond exactly once.
    using Handler = std::function<void(HttpRequest request, Respond respond)>;

    HttpFront(FrontLimits limits, Handler handler);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens; port 0 picks a free one, which is then returned in boundPort. tls may be
    // null for plain http. false with a reason in error.
    bool Listen(const std::string& host, int port, const TlsFiles* tls, bool admin, std::string& error,
                int& boundPort);
    void Run();
    void Stop();

    // Runs task on a worker thread.
    void Offload(std::function<void()> task);

    const FrontStats& Stats() const;
    // Open connections waiting for a request. Counted by each event loop apart, as connections go
    // idle and busy with every request, and summed here: for /metrics, not for every request.
    uint64_t IdleConnections() const;
    const FrontLimits& Limits() const;

    // Defined in the source file only; named here so its connection classes can reach it.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace dh
