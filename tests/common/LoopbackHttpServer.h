#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests of the HTTP client and the leaderboard. It
// serves one connection at a time on its own thread, records every request, and answers as the
// test's handler says, including not at all.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dh::test {

class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // names lower-cased
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string contentType = "text/plain";
        std::string body;
        bool sendLength = true;  // false: the body ends when the connection closes
        bool hang = false;       // read the request, then never answer
        std::vector<std::string> extraHeaders;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    std::vector<Request> Requests() const;

    // A port on 127.0.0.1 that refuses connections for as long as the returned socket is open.
    static int RefusingPort(int& socketToClose);

private:
    void Serve();
    void Handle(int connection);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> hung_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace dh::test
