// What an operator relies on: /healthz and /metrics (off the public limits, or on their own
// address), the log that does not flood, and running out of file descriptors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "ServerLog.h"
#include "StoreFactory.h"
#include "support/ChildProcess.h"
#include "support/GameClient.h"
#include "support/RedisTestServer.h"
#include "support/ServerUnderTest.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The value of one sample line of the metrics text, or -1 when it is missing.
double Sample(const std::string& metrics, const std::string& name) {
    // The newline in front ties the match to the start of a line, and the space behind it keeps a
    // name from matching a longer one that begins the same. Labels are part of the name, so they
    // must be spelled exactly as in the text, in the same order.
    size_t at = metrics.find("\n" + name + " ");
    if (at == std::string::npos) {
        // No sample checked here is negative, so a missing line also fails a check for 0.
        return -1;
    }
    // Skips the newline, the name and the space; stod then stops by itself at the end of the line.
    return std::stod(metrics.substr(at + name.size() + 2));
}

// A store that counts the health commits asked of it and passes everything on.
class CountingStore : public LeaderboardStore {
public:
    explicit CountingStore(std::unique_ptr<LeaderboardStore> inner) : inner_(std::move(inner)) {}
    std::string Describe() const override { return inner_->Describe(); }
    bool Submit(const PlayerRecord& record) override { return inner_->Submit(record); }
    // The callback is handed on unwrapped, so the inner store alone decides when it runs and with
    // what result.
    bool SubmitThen(const PlayerRecord& record, std::function<void(bool)> done) override {
        return inner_->SubmitThen(record, std::move(done));
    }
    std::optional<std::vector<TopEntry>> Top(size_t count) override { return inner_->Top(count); }
    std::optional<RankAnswer> Rank(std::string_view id) override { return inner_->Rank(id); }
    std::optional<std::string> OwnerVerifier(std::string_view id) override {
        return inner_->OwnerVerifier(id);
    }
    std::optional<std::string> BindOwner(std::string_view id, std::string_view verifier) override {
        return inner_->BindOwner(id, verifier);
    }
    bool SubmitProfile(const PlayerRecord& record) override { return inner_->SubmitProfile(record); }
    std::optional<std::string> Progress(std::string_view id) override { return inner_->Progress(id); }
    ProgressWrite StoreProgress(std::string_view id, std::string_view expected, std::string_view progress,
                                std::optional<int32_t> score) override {
        return inner_->StoreProgress(id, expected, progress, score);
    }
    std::optional<ScoreMode> SettleScoreMode(std::optional<ScoreMode> wanted, std::string& error) override {
        return inner_->SettleScoreMode(wanted, error);
    }
    bool CheckCommit() override {
        // Counted before the inner call, so a commit that fails counts as well.
        ++checks;
        return inner_->CheckCommit();
    }
    void CountPing() override { inner_->CountPing(); }
    std::optional<uint64_t> PingCount() override { return inner_->PingCount(); }

    // Atomic because the server's threads raise it; the test reads it through a plain pointer kept
    // after the store is handed over.
    std::atomic<int> checks{0};

private:
    std::unique_ptr<LeaderboardStore> inner_;
};

// Each test gets an empty folder named after the process id, so test processes running side by
// side do not share data. Within one process the tests use the same path in turn, which is why it
// is wiped both before and after.
class OperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dh-ops-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Settings Base() const {
        Settings settings;
        settings.dataDir = dir_ / "data";
        // With the limits at zero nothing a test sends is refused for its rate; a test that is
        // about a limit sets just that one.
        settings.rateLimitId = 0;
        settings.rateLimitAddress = 0;
        settings.rateLimitNewIds = 0;
        settings.rateLimitNewIdsTotal = 0;
        settings.threads = 4;
        settings.logLevel = ServerLog::Level::Error;
        return settings;
    }

    fs::path dir_;
};

TEST_F(OperationsTest, HealthAndMetricsOnTheAdminAddressAreOffThePublicLimitsAndCountWhatHappened) {
    Settings settings = Base();
    // Four requests may pass at once: two uploads, one top list and one malformed rank request use
    // them up. The 400 must take its share too, or the top list after it would be the fourth
    // request and get 200.
    settings.rateLimitAddress = 4;
    settings.rateLimitAddressBurst = 4;
    settings.adminHost = "127.0.0.1";
    std::string error;
    auto server = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(server) << error;
    GameClient client("127.0.0.1", server->Port());
    GameClient admin("127.0.0.1", server->Server().AdminPort());
    EXPECT_EQ(client.Upload("1", "Ann", 10, 0).status, 200);
    EXPECT_EQ(client.Upload("2", "Bob", 20, 0).status, 200);
    EXPECT_EQ(client.TopList().status, 200);
    EXPECT_EQ(client.Get("/inapp/getrank.php?id=x").status, 400);
    EXPECT_EQ(client.TopList().status, 429) << "the fifth request of a minute";
    // These come from the same loopback address that has just been refused, so ten answers of 200
    // show that the admin address does not draw on the players' limit.
    for (int i = 0; i < 10; ++i) {
        auto health = admin.Get("/healthz");
        EXPECT_EQ(health.status, 200);
        EXPECT_EQ(health.body, "ok");
    }
    auto answer = admin.Get("/metrics");
    ASSERT_EQ(answer.status, 200);
    const std::string& metrics = answer.body;
    EXPECT_EQ(Sample(metrics, "duelhall_requests_total{path=\"/inapp/updatedb.php\",status=\"200\"}"), 2);
    EXPECT_EQ(Sample(metrics, "duelhall_requests_total{path=\"/inapp/toplist.php\",status=\"200\"}"), 1);
    EXPECT_EQ(Sample(metrics, "duelhall_requests_total{path=\"/inapp/toplist.php\",status=\"429\"}"), 1);
    EXPECT_EQ(Sample(metrics, "duelhall_requests_total{path=\"/inapp/getrank.php\",status=\"400\"}"), 1);
    EXPECT_EQ(Sample(metrics, "duelhall_requests_total{path=\"/healthz\",status=\"200\"}"), 10);
    // One observation for each of the two uploads. The +Inf bucket takes in every observation, so
    // it has to equal the count.
    EXPECT_EQ(Sample(metrics, "duelhall_upload_commit_seconds_count"), 2);
    EXPECT_EQ(Sample(metrics, "duelhall_upload_commit_seconds_bucket{le=\"+Inf\"}"), 2);
    EXPECT_GT(Sample(metrics, "duelhall_upload_commit_seconds_sum"), 0);
    // Every answered top-list and own-rank request, refused ones too.
    EXPECT_EQ(Sample(metrics, "duelhall_read_seconds_count"), 3);
    // The three are the top list answered 200, the one refused with 429 and the rank request
    // answered 400.
    EXPECT_EQ(Sample(metrics, "duelhall_read_seconds_bucket{le=\"+Inf\"}"), 3);
    // Histogram buckets are cumulative: what was done within 0.0001 s is counted in the bucket for
    // 1 s too, so a wider bucket can never hold less.
    EXPECT_LE(Sample(metrics, "duelhall_read_seconds_bucket{le=\"0.0001\"}"),
              Sample(metrics, "duelhall_read_seconds_bucket{le=\"1\"}"));
    EXPECT_EQ(Sample(metrics, "duelhall_players"), 2);
    EXPECT_EQ(Sample(metrics, "duelhall_rate_limited_total{limit=\"address\"}"), 1);
    EXPECT_EQ(Sample(metrics, "duelhall_store_errors_total"), 0);
    EXPECT_EQ(Sample(metrics, "duelhall_store_background_failures_total"), 0);
    // A lower bound only, since the connection this very request came in on is open while the text
    // is written.
    EXPECT_GE(Sample(metrics, "duelhall_open_connections"), 1);
    // The 400 above was an answer to a request, not a reason to close its connection.
    EXPECT_EQ(Sample(metrics, "duelhall_connections_closed_total{reason=\"bad_request\"}"), 0);
    EXPECT_NE(metrics.find("# TYPE duelhall_upload_commit_seconds histogram"), std::string::npos);
    // Every sample line is "name{labels} number" or "name number".
    std::regex sampleLine(R"(^[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [0-9.e+-]+$)");
    size_t start = 0;
    while (start < metrics.size()) {
        size_t end = metrics.find('\n', start);
        std::string line = metrics.substr(start, end - start);
        // Comment lines such as "# TYPE" are passed over. A blank line is not: its first character
        // reads as the terminating zero, so it goes to the pattern and fails there.
        if (line[0] != '#') {
            EXPECT_TRUE(std::regex_match(line, sampleLine)) << line;
        }
        start = end + 1;
    }
}

// Without an admin address anyone can ask the operators' paths, so they count like any request,
// and a health check commits at most a few times a second however often it is asked.
TEST_F(OperationsTest, OnThePlayersAddressHealthIsLimitedAndCommitsSeldom) {
    Settings settings = Base();
    // Both paths draw on one allowance: health, metrics and health use up the three, and then each
    // of the two is refused.
    settings.rateLimitAddress = 3;
    settings.rateLimitAddressBurst = 3;
    std::string error;
    auto server = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(server) << error;
    GameClient client("127.0.0.1", server->Port());
    EXPECT_EQ(client.Get("/healthz").status, 200);
    EXPECT_EQ(client.Get("/metrics").status, 200);
    EXPECT_EQ(client.Get("/healthz").status, 200);
    EXPECT_EQ(client.Get("/healthz").status, 429);
    EXPECT_EQ(client.Get("/metrics").status, 429);

    // 16 threads asking as fast as they can for half a second, with the store's commits counted.
    Settings open = Base();
    // The first server is still running on its own data folder, so this one gets another.
    open.dataDir = dir_ / "open";
    auto real = StoreFactory::Open(open, error);
    ASSERT_TRUE(real) << error;
    auto counting = std::make_unique<CountingStore>(std::move(real));
    // Taken before the move below empties the unique_ptr. The server owns the store from then on,
    // so the pointer is good only as long as busy lives.
    CountingStore* commits = counting.get();
    auto busy = ServerUnderTest::Start(open, std::move(counting), error);
    ASSERT_TRUE(busy) << error;
    std::atomic<int> asked{0};
    std::vector<std::thread> askers;
    // One deadline for all threads, fixed before the first of them starts, so slow thread starts
    // do not lengthen the half second the commits are judged by.
    auto until = std::chrono::steady_clock::now() + 500ms;
    for (int t = 0; t < 16; ++t) {
        askers.emplace_back([&] {
            GameClient asker("127.0.0.1", busy->Port());
            while (std::chrono::steady_clock::now() < until) {
                EXPECT_EQ(asker.Get("/healthz").status, 200);
                ++asked;
            }
        });
    }
    for (auto& asker : askers) {
        // The threads use until, asked and busy by reference, so they must end before the counts
        // are read and the scope is left.
        asker.join();
    }
    // Few commits mean something only if many checks were asked for. The lower bound of one commit
    // then shows that health does reach the store, rather than answering 200 without it.
    EXPECT_GT(asked.load(), 50);
    EXPECT_LE(commits->checks.load(), 4) << asked.load() << " checks in 0.5 s";
    EXPECT_GE(commits->checks.load(), 1);
}

TEST_F(OperationsTest, AnAdminAddressServesOnlyTheOperatorsPaths) {
    Settings settings = Base();
    settings.adminHost = "127.0.0.1";
    // Port 0 lets the system choose a free one; AdminPort() tells which it became.
    settings.adminPort = 0;
    std::string error;
    auto server = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(server) << error;
    int adminPort = server->Server().AdminPort();
    ASSERT_GT(adminPort, 0);
    ASSERT_NE(adminPort, server->Port());
    GameClient admin("127.0.0.1", adminPort);
    GameClient players("127.0.0.1", server->Port());
    // With an admin address the operators' paths are gone from the players' address, where they
    // are served when there is none, and the game's paths are not served on the admin address.
    const std::tuple<const char*, int, int> cases[] = {
        // path, status on the admin address, status on the players' address
        {"/healthz", 200, 404},
        {"/metrics", 200, 404},
        {"/inapp/toplist.php", 404, 200},
        {"/inapp/u.php", 404, 200},
    };
    for (const auto& [path, onAdmin, onPlayers] : cases) {
        EXPECT_EQ(admin.Get(path).status, onAdmin) << path;
        EXPECT_EQ(players.Get(path).status, onPlayers) << path;
    }
}

TEST_F(OperationsTest, HealthSays503WhenTheStoreCannotCommit) {
    // Held by pointer so that the test can stop Redis halfway, while the server keeps running.
    auto redis = std::make_unique<RedisTestServer>();
    std::string error;
    ASSERT_TRUE(redis->Start(error)) << error;
    Settings settings = Base();
    settings.store = redis->Url();
    auto server = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(server) << error;
    GameClient client("127.0.0.1", server->Port());
    EXPECT_EQ(client.Get("/healthz").status, 200);
    redis.reset();
    // A check a moment ago may still be the answer; a fresh one follows within a second.
    int health = 200;
    // Ends at the first answer that is not 200. The check of the metrics below for exactly one 503
    // on /healthz depends on this.
    for (auto end = std::chrono::steady_clock::now() + 2s;
         health == 200 && std::chrono::steady_clock::now() < end;) {
        health = client.Get("/healthz").status;
    }
    EXPECT_EQ(health, 503);
    auto refused = client.Upload("1", "Ann", 1, 0);
    EXPECT_EQ(refused.status, 503);
    std::string metrics = client.Get("/metrics").body;
    // One error from the failed health check and one from the refused upload.
    EXPECT_EQ(Sample(metrics, "duelhall_store_errors_total"), 2);
    EXPECT_EQ(Sample(metrics, "duelhall_requests_total{path=\"/healthz\",status=\"503\"}"), 1);
}

TEST(ServerLogTest, AFloodOfWarningsIsCutAndSummedUp) {
    ServerLog::SetLevel(ServerLog::Level::Info);
    // The log goes to stderr, so descriptor 2 is pointed at a temporary file for the length of the
    // flood and put back from the saved copy afterwards. A tmpfile is deleted when it is closed.
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    // Flushed before each switch of the descriptor, so that buffered text ends up on the side it
    // was written for.
    std::fflush(stderr);
    int saved = ::dup(2);
    ::dup2(::fileno(capture), 2);
    // The counter belongs to the whole process and may already stand above zero, so only its
    // growth is compared.
    uint64_t suppressedBefore = ServerLog::SuppressedLines();
    for (int i = 0; i < 2000; ++i) {
        ServerLog::Error("store: commit failed: disk full");
    }
    // A pause for the log to let warnings through again: both the next warning and the number of
    // lines left out must then show up.
    std::this_thread::sleep_for(300ms);
    ServerLog::Warn("after the flood");
    ServerLog::Info("an info line is never held back");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // The level is shared by the whole process, so it does not stay at Info for tests that run
    // later.
    ServerLog::SetLevel(ServerLog::Level::Error);

    // Writing left the file position at the end, and reading would find nothing from there.
    std::rewind(capture);
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, capture)) {
        text.append(buffer, n);
    }
    std::fclose(capture);
    size_t lines = std::count(text.begin(), text.end(), '\n');
    // At most 79 lines written for 2000 errors means at least 1921 were held back, so the two
    // checks for more than 1900 below fit this bound.
    EXPECT_LT(lines, 80u) << "2000 errors in a moment";
    EXPECT_GT(lines, 20u) << "the first ones are kept";
    EXPECT_GT(ServerLog::SuppressedLines() - suppressedBefore, 1900u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match,
                                  std::regex(R"(warn (\d+) more warning and error lines were left out)")))
        << text;
    EXPECT_GT(std::stoi(match[1]), 1900);
    EXPECT_NE(text.find("after the flood"), std::string::npos);
    EXPECT_NE(text.find("an info line is never held back"), std::string::npos);
}

// The server as a process with only a few file descriptors: running out is logged once, counted,
// and the server answers again once connections close.
TEST_F(OperationsTest, RunningOutOfFileDescriptorsIsLoggedOnceAndCounted) {
    fs::create_directories(dir_);
    ChildProcess server;
    // The shell lowers its own limit and exec keeps it, so only the server is short of descriptors
    // and not the test, which opens 200 sockets. The argument after the script becomes $0, the
    // program to run, and the rest become "$@". As exec replaces the shell, the child process is
    // the server itself.
    std::string script = "ulimit -n 96 && exec \"$0\" \"$@\"";
    // The limit of connections per address is set far above 200, since all of them come from one
    // address and would otherwise be turned away before the descriptors run out.
    ASSERT_TRUE(server.Start("/bin/sh", {"-c", script, DUELHALL_LEADERBOARD_BIN, "--listen", "127.0.0.1:0",
                                         "--data-dir", (dir_ / "data").string(), "--rate-limit-address", "0",
                                         "--max-connections-per-address", "1000", "--threads", "2"}));
    auto ready = server.WaitForOutput("ready on ", 20s);
    ASSERT_TRUE(ready) << server.Output();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(*ready, match, std::regex(R"(ready on http://127\.0\.0\.1:(\d+))")));
    int port = std::stoi(match[1]);

    std::vector<int> sockets;
    // 200 connections against 96 descriptors. The kernel completes a connection from the listen
    // queue before the server accepts it, so connecting does not need a free descriptor on the
    // server's side.
    for (int i = 0; i < 200; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
        sockets.push_back(fd);
    }
    ASSERT_TRUE(server.WaitForOutput("out of file descriptors", 5s)) << server.Output();
    // The shortage is held a little longer, giving a repeated log line the time to appear and fail
    // the last check.
    std::this_thread::sleep_for(300ms);
    for (int fd : sockets) {
        ::close(fd);
    }
    std::string metrics;
    // Up to 50 tries, each after 0.1 s and on a new connection, since the server needs a moment to
    // notice the closed sockets. Any answer but 200 leaves the text empty and leads to another
    // try.
    for (int attempt = 0; attempt < 50 && metrics.empty(); ++attempt) {
        std::this_thread::sleep_for(100ms);
        auto answer = GameClient("127.0.0.1", port).Get("/metrics");
        metrics = answer.status == 200 ? answer.body : "";
    }
    ASSERT_FALSE(metrics.empty()) << "no answer after the connections closed\n" << server.Output();
    EXPECT_GT(Sample(metrics, "duelhall_fd_exhausted_total"), 0);
    std::string output = server.Output();
    // The first and the last place are the same only if the line is there once. That it is there
    // at all was settled by the wait above.
    EXPECT_EQ(output.find("out of file descriptors"), output.rfind("out of file descriptors")) << output;
}

}  // namespace
}  // namespace dh::test
