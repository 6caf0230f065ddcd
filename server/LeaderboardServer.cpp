#include "LeaderboardServer.h"

#include <sched.h>

#include <chrono>
#include <thread>

#include "Ownership.h"
#include "ResponseText.h"
#include "ServerLog.h"
#include "UploadDecoder.h"

namespace dh {

namespace {

HttpReply Text(int status, std::string body) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// `retryAfter` is in seconds, as the Retry-After header defines it: "60" goes with the per-minute
// limits, "600" makes a refused score wait ten minutes.
HttpReply TooMany(const char* retryAfter) {
    HttpReply reply = Text(429, "too many requests");
    reply.headers.emplace_back("Retry-After", retryAfter);
    return reply;
}

// The store cannot take or answer this now (a full disk, Redis away): the client may come back.
HttpReply Unavailable(std::string body) {
    HttpReply reply = Text(503, std::move(body));
    reply.headers.emplace_back("Retry-After", "30");
    return reply;
}

std::string Client(const HttpRequest& request) {
    return ServerLog::Printable(request.remoteAddress, 64);
}

// What a progress answer says after its kind: the last accepted number and the verified score.
std::string Standing(const JudgedEvent& judged) {
    return std::to_string(judged.lastNumber) + " " + std::to_string(judged.verifiedScore);
}

// Jobs waiting for a replay thread beyond this many are answered 503 at once: under a load the
// processors cannot replay, a quick "later" beats an answer that comes after the game gave up.
constexpr size_t MostQueuedReplays = 4096;
// Of two servers of one board replaying uploads of one id at once, one stores its result and the
// other replays again on what was stored; this many times before it answers 503.
constexpr int MostReplayAttempts = 8;

size_t Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

LeaderboardServer::LeaderboardServer(Settings settings, std::unique_ptr<LeaderboardStore> store,
                                     ProgressJudgeMaker judges)
    : settings_(std::move(settings)),
      store_(std::move(store)),
      judges_(std::move(judges)),
      ids_([this](std::function<void()> work) { front_->Offload(std::move(work)); }),
      perId_(settings_.rateLimitId),
      perIdProgress_(settings_.rateLimitProgress),
      // By default ten seconds' worth at once: the address of a crowd sends steadily, not in bursts.
      perAddress_(settings_.rateLimitAddress, settings_.rateLimitAddressBurst > 0
                                                  ? settings_.rateLimitAddressBurst
                                                  : std::max<uint32_t>(1, settings_.rateLimitAddress / 6)),
      newIdsPerAddress_(settings_.rateLimitNewIds),
      newIdsTotal_(settings_.rateLimitNewIdsTotal),
      scoreGuard_(settings_.scoreJumpCheck) {}

LeaderboardServer::~LeaderboardServer() = default;

bool LeaderboardServer::Bind(std::string& error) {
    error = settings_.Refusal();
    if (!error.empty()) {
        return false;
    }
    if (!settings_.webRoot.empty()) {
        web_ = WebRoot::Open(settings_.webRoot, settings_.crossOriginIsolation, error);
        if (!web_) {
            return false;
        }
    }
    TlsFiles tls{settings_.tlsCert.string(), settings_.tlsKey.string()};
    if (settings_.UsesTls()) {
        for (const auto& file : {settings_.tlsCert, settings_.tlsKey}) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) {
                error = "TLS file not found: " + file.string();
                return false;
            }
        }
    }
    auto scores = store_->SettleScoreMode(settings_.scores, error);
    if (!scores) {
        return false;
    }
    scores_ = *scores;
    if (judges_) {
        size_t threads = settings_.replayThreads > 0 ? settings_.replayThreads : Processors();
        replays_ = ReplayPool::Start(threads, MostQueuedReplays, judges_, error);
        if (!replays_) {
            error = "cannot replay progress events: " + error;
            return false;
        }
    }
    FrontLimits limits;
    limits.workerThreads = static_cast<unsigned>(settings_.threads);
    limits.maxConnections = settings_.maxConnections;
    limits.maxConnectionsPerAddress = settings_.maxConnectionsPerAddress;
    // The largest body of any path; each path's decoder holds its own to its limit.
    limits.maxBodyBytes = replays_ ? UploadDecoder::MaxProgressBodyBytes : UploadDecoder::MaxBodyBytes;
    try {
        front_ = std::make_unique<HttpFront>(limits, [this](HttpRequest request, HttpFront::Respond respond) {
            Handle(std::move(request), std::move(respond));
        });
    } catch (const std::exception& e) {
        error = std::string("cannot set up the connection threads: ") + e.what();
        return false;
    }
    const TlsFiles* secure = settings_.UsesTls() ? &tls : nullptr;
    if (!front_->Listen(settings_.listenHost, settings_.listenPort, secure, false, error, port_)) {
        return false;
    }
    if (!settings_.adminHost.empty() &&
        !front_->Listen(settings_.adminHost, settings_.adminPort, secure, true, error, adminPort_)) {
        error = "admin address: " + error;
        return false;
    }
    return true;
}

// Blocks until Stop is called from another thread; returns at once if Bind never created the
// front.
void LeaderboardServer::Run() {
    if (front_) {
        front_->Run();
    }
}

void LeaderboardServer::Stop() {
    if (front_) {
        front_->Stop();
        std::string summary = refusals_.TakeSummary(front_->Stats());
        if (!summary.empty()) {
            ServerLog::Warn(summary);
        }
    }
}

std::string LeaderboardServer::Url() const {
    bool v6 = settings_.listenHost.find(':') != std::string::npos;
    std::string host = v6 ? "[" + settings_.listenHost + "]" : settings_.listenHost;
    return std::string(settings_.UsesTls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

void LeaderboardServer::Handle(HttpRequest request, HttpFront::Respond respond) {
    std::string_view target = request.target;
    std::string_view path = target.substr(0, target.find('?'));
    std::string_view label = Label(request, path);
    bool debug = ServerLog::Enabled(ServerLog::Level::Debug);
    std::string what = debug ? request.method + " " + ServerLog::Printable(path) : std::string();
    std::string client = debug ? Client(request) : std::string();
    bool read = label == Metrics::Paths[2] || label == Metrics::Paths[3];
    auto arrived = std::chrono::steady_clock::now();
    refusals_.MaybeWrite(front_->Stats(), arrived);
    HttpFront::Respond finish = [this, label, read, arrived, what = std::move(what),
                                 client = std::move(client), respond = std::move(respond)](HttpReply reply) {
        if (read) {
            metrics_.ObserveRead(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived).count());
        }
        metrics_.CountRequest(label, reply.status);
        if (!what.empty()) {
            ServerLog::Debug(what + " " + std::to_string(reply.status) + " " + client);
        }
        respond(std::move(reply));
    };
    // The connection threads never wait: reads from a network store, the health commit and web
    // files from disk go to the workers. Uploads to the embedded store wait on no thread at all.
    bool mayWait = store_->ReadsMayWait() || label == "/healthz" || label == "static";
    if (!mayWait) {
        Route(request, path, finish);
        return;
    }
    front_->Offload([this, request = std::move(request), finish = std::move(finish)] {
        std::string_view target = request.target;
        Route(request, target.substr(0, target.find('?')), finish);
    });
}

std::string_view LeaderboardServer::Label(const HttpRequest& request, std::string_view path) const {
    bool operatorPath = path == "/healthz" || path == "/metrics";
    if (operatorPath && (request.adminListener || settings_.adminHost.empty())) {
        return path == "/healthz" ? Metrics::Paths[4] : Metrics::Paths[5];
    }
    if (request.adminListener) {
        return "other";
    }
    for (size_t i = 0; i < 4; ++i) {
        if (path == Metrics::Paths[i]) {
            return Metrics::Paths[i];
        }
    }
    if (path == Metrics::Paths[6] && replays_) {
        return Metrics::Paths[6];
    }
    return web_ && !operatorPath ? "static" : "other";
}

void LeaderboardServer::Route(const HttpRequest& request, std::string_view path,
                              const HttpFront::Respond& finish) {
    bool operatorPath = path == "/healthz" || path == "/metrics";
    // On the operators' own address the monitor is not limited: only operators reach it. On the
    // players' address the operators' paths count like any request, as anyone can ask them.
    if (request.adminListener) {
        if (!operatorPath) {
            return finish(Text(404, "not found"));
        }
    } else if (!perAddress_.Allow(RateLimiter::AddressKey(request.remoteAddress))) {
        metrics_.CountRefusal(Metrics::Refusal::Address);
        refusals_.Count(RefusalLog::Kind::Address, Client(request));
        return finish(TooMany("60"));
    }
    if (operatorPath && (request.adminListener || settings_.adminHost.empty())) {
        if (request.method != "GET" && request.method != "HEAD") {
            return finish(Text(405, "method not allowed"));
        }
        return finish(path == "/healthz" ? HandleHealth() : HandleMetrics());
    }
    bool progressPath = path == "/inapp/progress.php" && replays_;
    bool boardPath = path == "/inapp/u.php" || path == "/inapp/updatedb.php" ||
                     path == "/inapp/toplist.php" || path == "/inapp/getrank.php" || progressPath;
    if (boardPath) {
        const char* method = path == "/inapp/updatedb.php" || progressPath ? "POST" : "GET";
        if (request.method != method) {
            HttpReply reply = Text(405, "method not allowed");
            reply.headers.emplace_back("Allow", method);
            return finish(std::move(reply));
        }
        if (path == "/inapp/u.php") {
            store_->CountPing();
            return finish(Text(200, ""));
        }
        if (path == "/inapp/updatedb.php") {
            return HandleUpdate(request, finish);
        }
        if (progressPath) {
            return HandleProgress(request, finish);
        }
        if (path == "/inapp/toplist.php") {
            auto entries = store_->Top(settings_.top);
            if (!entries) {
                metrics_.CountStoreError();
                return finish(Unavailable("store unavailable"));
            }
            return finish(Text(200, ResponseText::TopList(*entries)));
        }
        return finish(HandleRank(request));
    }
    if (web_ && !operatorPath) {
        return finish(HandleStatic(request));
    }
    finish(Text(404, "not found"));
}

void LeaderboardServer::HandleUpdate(const HttpRequest& request, const HttpFront::Respond& finish) {
    auto decoded = UploadDecoder::DecodeUpdateBody(request.body);
    if (!decoded.record) {
        metrics_.CountRefusal(Metrics::Refusal::BadUpload);
        refusals_.Count(RefusalLog::Kind::BadUpload, Client(request));
        ServerLog::Debug("rejected upload from " + Client(request) + ": " + decoded.error);
        return finish(Text(400, "bad request"));
    }
    if (!perId_.Allow(decoded.record->id)) {
        metrics_.CountRefusal(Metrics::Refusal::Id);
        refusals_.Count(RefusalLog::Kind::Id, decoded.record->id);
        return finish(TooMany("60"));
    }
    // Who owns the id is mostly known in memory: then the upload goes on here. Otherwise it is
    // asked of the store's disk or network, never on a connection thread; so is a first binding.
    auto known = Ownership::CheckKnown(*store_, decoded.record->id, decoded.secret);
    bool binds = known == Ownership::Verdict::Open && !decoded.secret.empty();
    if (store_->ReadsMayWait() || (known && !binds)) {
        return UpdateOwned(request, *decoded.record, decoded.secret, finish, known);
    }
    front_->Offload([this, request, record = std::move(*decoded.record), secret = std::move(decoded.secret),
                     finish, known] { UpdateOwned(request, record, secret, finish, known); });
}

void LeaderboardServer::UpdateOwned(const HttpRequest& request, const PlayerRecord& record,
                                    const std::string& secret, const HttpFront::Respond& finish,
                                    std::optional<Ownership::Verdict> known) {
    // A bound id changes only for an upload that proves its secret; the refusal changes nothing,
    // not even the score guard's memory of the id.
    Ownership::Verdict owner = known ? *known : Ownership::Check(*store_, record.id, secret);
    if (owner == Ownership::Verdict::Unavailable) {
        metrics_.CountStoreError();
        return finish(Unavailable("store unavailable"));
    }
    if (owner == Ownership::Verdict::Refused) {
        ServerLog::Debug("refused upload for id " + record.id + " from " + Client(request) +
                         ": it does not prove the id's owner");
        return finish(NotOwner(record.id));
    }
    if (auto refused = LimitNewId(record.id, request.remoteAddress, Client(request))) {
        return finish(std::move(*refused));
    }
    // On a verified board the score of a rank update is not ranked, so it cannot jump.
    if (scores_ == ScoreMode::Reported && !scoreGuard_.Allow(record.id, record.score)) {
        metrics_.CountRefusal(Metrics::Refusal::ScoreJump);
        refusals_.Count(RefusalLog::Kind::ScoreJump, record.id);
        return finish(TooMany("600"));
    }
    // An id bound to no one is bound by the first upload that carries a secret, once it has
    // passed every limit (a refused upload binds nothing). Old clients send none and stay open.
    if (owner == Ownership::Verdict::Open && !secret.empty()) {
        Ownership::Verdict bound = Ownership::Bind(*store_, record.id, secret);
        if (bound == Ownership::Verdict::Unavailable) {
            metrics_.CountStoreError();
            return finish(Unavailable("store unavailable"));
        }
        if (bound == Ownership::Verdict::Refused) {
            return finish(NotOwner(record.id));
        }
    }
    auto started = std::chrono::steady_clock::now();
    auto done = [this, finish, started, id = record.id](bool stored) {
        if (!stored) {
            metrics_.CountStoreError();
            ServerLog::Debug("upload of id " + id + " not stored: the store cannot take it now");
            return finish(Unavailable("store unavailable"));
        }
        metrics_.ObserveCommit(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        finish(Text(200, ""));
    };
    if (scores_ == ScoreMode::Verified) {
        // Name and avatar only: the board keeps the score the id's replayed progress earned (none
        // for a player new to it), in turn with the id's progress uploads.
        PlayerRecord profile = record;
        profile.score = 0;
        // SubmitProfile waits for the commit, and this may be a connection thread.
        ids_.Run(profile.id, [this, profile, done](IdQueue::Release release) {
            front_->Offload([this, profile, done, release = std::move(release)] {
                bool stored = store_->SubmitProfile(profile);
                release();
                done(stored);
            });
        });
        return;
    }
    if (!store_->SubmitThen(record, done)) {
        front_->Offload([this, record, done] { done(store_->Submit(record)); });
    }
}

std::optional<HttpReply> LeaderboardServer::LimitNewId(std::string_view id, const std::string& remoteAddress,
                                                       const std::string& client) {
    // A new id costs the board its memory and disk for good, so new ones are limited per address
    // and in all; updates of players the board knows are not.
    if (newIdsPerAddress_.PerMinute() == 0 && newIdsTotal_.PerMinute() == 0) {
        return std::nullopt;
    }
    auto known = store_->Rank(id);
    if (!known || known->position) {
        return std::nullopt;
    }
    if (!newIdsPerAddress_.Allow(RateLimiter::AddressKey(remoteAddress))) {
        metrics_.CountRefusal(Metrics::Refusal::NewIds);
        refusals_.Count(RefusalLog::Kind::NewIds, client);
        return TooMany("60");
    }
    if (!newIdsTotal_.Allow("")) {
        metrics_.CountRefusal(Metrics::Refusal::NewIdsTotal);
        refusals_.Count(RefusalLog::Kind::NewIdsTotal, client);
        return TooMany("60");
    }
    return std::nullopt;
}

void LeaderboardServer::HandleProgress(const HttpRequest& request, const HttpFront::Respond& finish) {
    auto decoded = UploadDecoder::DecodeProgressBody(request.body);
    if (!decoded.id) {
        metrics_.CountRefusal(Metrics::Refusal::BadUpload);
        refusals_.Count(RefusalLog::Kind::BadUpload, Client(request));
        ServerLog::Debug("rejected progress upload from " + Client(request) + ": " + decoded.error);
        return finish(Text(400, "bad request"));
    }
    if (!perIdProgress_.Allow(*decoded.id)) {
        metrics_.CountRefusal(Metrics::Refusal::Id);
        refusals_.Count(RefusalLog::Kind::Id, *decoded.id);
        return finish(TooMany("60"));
    }
    auto upload = std::make_shared<const ProgressUpload>(
        ProgressUpload{std::move(*decoded.id), std::move(decoded.secret), std::move(decoded.event),
                       std::move(decoded.start), Client(request), request.remoteAddress});
    // Who owns the id is asked of the store's disk or network: never on a connection thread.
    auto rest = [this, upload, finish] { ProgressOwned(upload, finish); };
    if (store_->ReadsMayWait()) {
        rest();
    } else {
        front_->Offload(std::move(rest));
    }
}

void LeaderboardServer::ProgressOwned(std::shared_ptr<const ProgressUpload> upload,
                                      const HttpFront::Respond& finish) {
    Ownership::Verdict owner = Ownership::Check(*store_, upload->id, upload->secret);
    if (owner == Ownership::Verdict::Unavailable) {
        metrics_.CountStoreError();
        return finish(Unavailable("store unavailable"));
    }
    if (owner == Ownership::Verdict::Refused) {
        ServerLog::Debug("refused progress for id " + upload->id + " from " + upload->client +
                         ": it does not prove the id's owner");
        return finish(NotOwner(upload->id));
    }
    if (auto refused = LimitNewId(upload->id, upload->remoteAddress, upload->client)) {
        return finish(std::move(*refused));
    }
    if (owner == Ownership::Verdict::Open) {
        auto binding = std::make_shared<ProgressUpload>(*upload);
        binding->binds = true;
        upload = std::move(binding);
    }
    ids_.Run(upload->id, [this, upload, finish](IdQueue::Release release) {
        Answer answer = [finish, release = std::move(release)](HttpReply reply) {
            release();
            finish(std::move(reply));
        };
        ReplayProgress(upload, std::move(answer), 0);
    });
}

void LeaderboardServer::ReplayProgress(std::shared_ptr<const ProgressUpload> upload, Answer answer,
                                       int attempt) {
    auto before = store_->Progress(upload->id);
    if (!before) {
        metrics_.CountStoreError();
        return answer(Unavailable("store unavailable"));
    }
    auto job = [this, upload, before = std::move(*before), answer, attempt](ProgressJudge& judge) {
        auto started = std::chrono::steady_clock::now();
        int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        auto judged =
            std::make_shared<JudgedEvent>(judge.Judge(upload->id, before, upload->start, upload->event, now));
        metrics_.ObserveReplay(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        // Storing waits for the disk or the network: back to a worker, and the replay thread
        // takes the next event.
        front_->Offload([this, upload, before, judged, answer, attempt] {
            ConcludeProgress(upload, before, *judged, answer, attempt);
        });
    };
    if (!replays_->Post(std::move(job))) {
        HttpReply busy = Text(503, "busy: too many events waiting for a replay");
        busy.headers.emplace_back("Retry-After", "5");
        answer(std::move(busy));
    }
}

void LeaderboardServer::ConcludeProgress(std::shared_ptr<const ProgressUpload> upload,
                                         const std::string& before, const JudgedEvent& judged, Answer answer,
                                         int attempt) {
    metrics_.CountVerdict(judged.verdict);
    bool ranks = scores_ == ScoreMode::Verified;
    std::optional<int32_t> score = ranks ? std::optional<int32_t>(judged.verifiedScore) : std::nullopt;
    switch (judged.kind) {
        case JudgedEvent::Kind::Accepted: {
            // A first event binds an open id, as a rank update with a secret does; an event
            // refused binds nothing, so that nothing changes on any refusal.
            if (upload->binds) {
                Ownership::Verdict bound = Ownership::Bind(*store_, upload->id, upload->secret);
                if (bound == Ownership::Verdict::Unavailable) {
                    metrics_.CountStoreError();
                    return answer(Unavailable("store unavailable"));
                }
                if (bound == Ownership::Verdict::Refused) {
                    return answer(NotOwner(upload->id));
                }
            }
            auto written = store_->StoreProgress(upload->id, before, judged.progress, score);
            if (written == LeaderboardStore::ProgressWrite::Changed && attempt + 1 < MostReplayAttempts) {
                // Another server stored an upload of this id since it was read: judged again on that.
                return ReplayProgress(upload, std::move(answer), attempt + 1);
            }
            if (written != LeaderboardStore::ProgressWrite::Stored) {
                metrics_.CountStoreError();
                return answer(Unavailable("store unavailable"));
            }
            return answer(Text(200, "accepted " + Standing(judged)));
        }
        case JudgedEvent::Kind::Duplicate:
            // A retry after a lost answer. The stored progress is ranked again: the answer may
            // have been lost to a crash between storing the progress and ranking its score.
            if (ranks && store_->StoreProgress(upload->id, before, before, score) ==
                             LeaderboardStore::ProgressWrite::Failed) {
                metrics_.CountStoreError();
                return answer(Unavailable("store unavailable"));
            }
            return answer(Text(200, "duplicate " + Standing(judged)));
        case JudgedEvent::Kind::OtherContent:
            return answer(Text(426, "update " + replays_->ContentVersion()));
        case JudgedEvent::Kind::Refused:
            ServerLog::Debug("refused progress event of id " + upload->id + " from " + upload->client + ": " +
                             judged.verdict + ": " + ServerLog::Printable(judged.reason, 200));
            return answer(Text(422, "refused " + judged.verdict + " " + Standing(judged)));
    }
}

HttpReply LeaderboardServer::NotOwner(const std::string& id) {
    metrics_.CountRefusal(Metrics::Refusal::NotOwner);
    refusals_.Count(RefusalLog::Kind::NotOwner, id);
    return Text(403, "forbidden: this id belongs to another player");
}

HttpReply LeaderboardServer::HandleRank(const HttpRequest& request) {
    std::string_view target = request.target;
    size_t question = target.find('?');
    std::string_view query =
        question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    auto decoded = UploadDecoder::DecodeRankQuery(query);
    if (!decoded.id) {
        metrics_.CountRefusal(Metrics::Refusal::BadRankRequest);
        refusals_.Count(RefusalLog::Kind::BadRankRequest, Client(request));
        ServerLog::Debug("rejected rank request from " + Client(request) + ": " + decoded.error);
        return Text(400, "bad request");
    }
    auto answer = store_->Rank(*decoded.id);
    if (!answer) {
        metrics_.CountStoreError();
        return Unavailable("store unavailable");
    }
    return Text(200, ResponseText::Rank(*answer));
}

HttpReply LeaderboardServer::HandleHealth() {
    // What the store knows is wrong (a fold that keeps failing, a log that has no room) holds
    // until it is mended, so the answer does not flap with each commit that happens to pass.
    std::string trouble = store_->Trouble();
    if (!trouble.empty()) {
        return Text(503, "unhealthy: " + trouble);
    }
    bool committed;
    {
        // However often it is asked, at most a few commits a second; askers meanwhile share one.
        std::lock_guard lock(healthMutex_);
        auto now = std::chrono::steady_clock::now();
        if (now - healthCheckedAt_ >= HealthCommitInterval) {
            healthCommitted_ = store_->CheckCommit();
            healthCheckedAt_ = std::chrono::steady_clock::now();
        }
        committed = healthCommitted_;
    }
    if (!committed) {
        metrics_.CountStoreError();
        return Text(503, "unhealthy: the store cannot commit");
    }
    return Text(200, "ok");
}

HttpReply LeaderboardServer::HandleMetrics() {
    HttpReply reply;
    reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
    reply.body = metrics_.Render(front_->Stats(), front_->IdleConnections(), store_->PlayerCount(),
                                 store_->BackgroundFailures(), ServerLog::SuppressedLines());
    return reply;
}

HttpReply LeaderboardServer::HandleStatic(const HttpRequest& request) {
    WebRoot::Response answer = web_->Serve({request.method, request.target, request.acceptEncoding,
                                            request.ifNoneMatch, request.range, request.ifRange});
    HttpReply reply;
    reply.status = answer.status;
    for (auto& [name, value] : answer.headers) {
        if (name == "Content-Type") {
            reply.contentType = value;
        } else {
            reply.headers.emplace_back(name, value);
        }
    }
    reply.body = std::move(answer.body);
    reply.file = std::move(answer.file);
    if (request.method == "HEAD" && answer.status != 304) {
        reply.headLength = answer.contentLength;
    }
    return reply;
}

}  // namespace dh
