#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "HttpFront.h"
#include "IdQueue.h"
#include "LeaderboardStore.h"
#include "Metrics.h"
#include "Ownership.h"
#include "ProgressJudge.h"
#include "RateLimiter.h"
#include "RefusalLog.h"
#include "ReplayPool.h"
#include "ScoreGuard.h"
#include "Settings.h"
#include "WebRoot.h"

namespace dh {

// The board's HTTP(S) side: the paths the game calls, the checks every request passes (client
// rate limit, upload validation, per-player limits), the operators' /healthz and /metrics, and the
// web folder when one is given. Progress uploads are replayed by `judges` (one judge made for
// each replay thread); without them the server does not serve /inapp/progress.php. Bind() then
// Run() on one thread; Stop() from any other thread ends Run() once the requests in progress are
// answered.
class LeaderboardServer {
public:
    LeaderboardServer(Settings settings, std::unique_ptr<LeaderboardStore> store,
                      ProgressJudgeMaker judges = {});
    ~LeaderboardServer();

    // Checks the settings and binds the socket(s); false with a reason in error.
    bool Bind(std::string& error);
    void Run();
    void Stop();

    int Port() const { return port_; }
    int AdminPort() const { return adminPort_; }
    // "http://127.0.0.1:8443" or "https://..."
    std::string Url() const;
    LeaderboardStore& Store() { return *store_; }
    const Metrics& Counters() const { return metrics_; }
    // What the board ranks, once Bind() has settled it with the store.
    ScoreMode Scores() const { return scores_; }

    // Answers one request through respond; the front calls it on a connection thread.
    void Handle(HttpRequest request, HttpFront::Respond respond);

private:
    // What the request is counted under in the metrics.
    std::string_view Label(const HttpRequest& request, std::string_view path) const;
    void Route(const HttpRequest& request, std::string_view path, const HttpFront::Respond& finish);
    void HandleUpdate(const HttpRequest& request, const HttpFront::Respond& finish);
    // The rest of an upload, from the owner check on; on a thread that may wait, unless known (the
    // owner check's verdict, when made already from memory) says it binds nothing.
    void UpdateOwned(const HttpRequest& request, const PlayerRecord& record, const std::string& secret,
                     const HttpFront::Respond& finish, std::optional<Ownership::Verdict> known);
    // A progress upload as decoded, carried through the steps below.
    struct ProgressUpload {
        std::string id;
        std::string secret;
        std::string event;
        std::string start;
        std::string client;
        std::string remoteAddress;
        // The id was bound to no one at the owner check: an accepted event binds it.
        bool binds = false;
    };
    using Answer = std::function<void(HttpReply)>;
    void HandleProgress(const HttpRequest& request, const HttpFront::Respond& finish);
    // From the owner check to the id's turn; on a thread that may wait.
    void ProgressOwned(std::shared_ptr<const ProgressUpload> upload, const HttpFront::Respond& finish);
    // With the id's turn held (answer releases it): reads the stored progress and hands the
    // replay to a replay thread.
    void ReplayProgress(std::shared_ptr<const ProgressUpload> upload, Answer answer, int attempt);
    // Stores and answers what the replay found; on a thread that may wait.
    void ConcludeProgress(std::shared_ptr<const ProgressUpload> upload, const std::string& before,
                          const JudgedEvent& judged, Answer answer, int attempt);
    // New players cost the board for good: the limits on new ids, for an id the board does not
    // know yet. An empty optional when the upload may go on, else the refusal.
    std::optional<HttpReply> LimitNewId(std::string_view id, const std::string& remoteAddress,
                                        const std::string& client);
    // The 403 of a change to a bound id that does not prove its secret, counted.
    HttpReply NotOwner(const std::string& id);
    HttpReply HandleRank(const HttpRequest& request);
    HttpReply HandleHealth();
    HttpReply HandleMetrics();
    HttpReply HandleStatic(const HttpRequest& request);

    Settings settings_;
    std::unique_ptr<LeaderboardStore> store_;
    std::unique_ptr<HttpFront> front_;
    std::unique_ptr<WebRoot> web_;
    ProgressJudgeMaker judges_;
    std::unique_ptr<ReplayPool> replays_;
    ScoreMode scores_ = ScoreMode::Reported;
    // Uploads that change an id's progress or its ranked score take turns per id.
    IdQueue ids_;
    RateLimiter perId_;
    RateLimiter perIdProgress_;
    RateLimiter perAddress_;
    RateLimiter newIdsPerAddress_;
    RateLimiter newIdsTotal_;
    ScoreGuard scoreGuard_;
    Metrics metrics_;
    RefusalLog refusals_;
    // A health check commits at most once in this long; checks meanwhile share its result.
    static constexpr auto HealthCommitInterval = std::chrono::milliseconds(250);
    std::mutex healthMutex_;
    std::chrono::steady_clock::time_point healthCheckedAt_{};
    bool healthCommitted_ = false;
    int port_ = 0;
    int adminPort_ = 0;
};

}  // namespace dh
