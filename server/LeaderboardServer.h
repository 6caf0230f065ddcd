#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "LeaderboardStore.h"
#include "RateLimiter.h"
#include "Settings.h"
#include "WebRoot.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace dh {

// The HTTP(S) front of the board: the four paths the game calls, the checks every request passes
// (client rate limit, upload validation, per-player rate limit) and the text answers. Bind() then
// Run() on one thread; Stop() from any other thread ends Run() once the requests in progress are
// answered.
class LeaderboardServer {
public:
    LeaderboardServer(Settings settings, std::unique_ptr<LeaderboardStore> store);
    ~LeaderboardServer();

    // Checks the listening settings and binds the socket; false with a reason in error.
    bool Bind(std::string& error);
    void Run();
    void Stop();

    int Port() const { return port_; }
    // "http://127.0.0.1:8443" or "https://..."
    std::string Url() const;
    LeaderboardStore& Store() { return *store_; }

private:
    void Route();
    bool AdmitClient(const httplib::Request& request, httplib::Response& response);
    void HandlePing(const httplib::Request& request, httplib::Response& response);
    void HandleUpdate(const httplib::Request& request, httplib::Response& response);
    void HandleTopList(const httplib::Request& request, httplib::Response& response);
    void HandleRank(const httplib::Request& request, httplib::Response& response);
    void HandleStatic(const httplib::Request& request, httplib::Response& response);

    Settings settings_;
    std::unique_ptr<LeaderboardStore> store_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<WebRoot> web_;
    RateLimiter perId_;
    RateLimiter perAddress_;
    int port_ = 0;
    int listenSocket_ = -1;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::mutex stopMutex_;
};

}  // namespace dh
