// The server as an operator and the game's play command run it: a child process, started in
// the foreground, stopped with a signal, killed hard, served over TLS.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "support/ChildProcess.h"
#include "support/GameClient.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a folder of its own under the system's temporary folder, named after the process
// id and the test, so test processes running side by side do not share one. The server's data goes
// into "data" below it, and the TLS test keeps its certificates next to that.
class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("dh-lbproc-" + std::to_string(::getpid()) + "-" + info->name());
        // Process ids are reused, so a folder left by a run that was cut short could carry the
        // same name; its old records would then show up on this test's board.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the server and waits for its ready line; the port it reports, or 0.
    int StartServer(ChildProcess& process, std::vector<std::string> args) {
        if (!process.Start(DUELHALL_LEADERBOARD_BIN, args)) {
            return 0;
        }
        // The ready line is the signal that requests can be sent; without this wait a client could
        // connect before the server listens. Callers treat 0 as failure and assert that the port
        // is above it.
        auto output = process.WaitForOutput("ready on ", 20s);
        if (!output) {
            ADD_FAILURE() << "no ready line; output:\n" << process.Output();
            return 0;
        }
        std::smatch match;
        if (!std::regex_search(*output, match, std::regex("ready on https?://127\\.0\\.0\\.1:(\\d+)"))) {
            ADD_FAILURE() << *output;
            return 0;
        }
        return std::stoi(match[1]);
    }

    // Zero switches each limit off. The tests send everything from one address, and the kill test
    // offers up to 9,000 new ids, far more than the default limits on new ids let through. Extra
    // arguments go after these.
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args{"--listen", "127.0.0.1:0", "--data-dir", (dir_ / "data").string(),
                                      "--rate-limit-id", "0", "--rate-limit-address", "0",
                                      "--rate-limit-new-ids", "0", "--rate-limit-new-ids-total", "0",
                                      // These cases check what rank updates store and rank.
                                      "--scores", "reported", "--replay-threads", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    fs::path dir_;
};

TEST_F(ServerProcessTest, LogsOneReadyLineAndStopsCleanlyOnSigtermAndSigint) {
    // The second round starts on the folder the first one left, so it also needs the first server
    // to have let go of it.
    for (int signal : {SIGTERM, SIGINT}) {
        ChildProcess server;
        int port = StartServer(server, Args());
        ASSERT_GT(port, 0);
        GameClient client("127.0.0.1", port);
        EXPECT_EQ(client.Upload("1", "Ann", 5, 0).status, 200);
        server.Signal(signal);
        // An empty result means the time ran out with the process still alive, which is told apart
        // here from an exit with a bad code.
        auto status = server.Wait(10s);
        ASSERT_TRUE(status) << "still running after the signal";
        EXPECT_EQ(*status, 0) << server.Output();
        std::string output = server.Output();
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n') >= 3, true) << output;
        // The first and the last occurrence are at the same place only if there is a single one;
        // StartServer has already seen that there is at least one.
        EXPECT_EQ(output.find("ready on "), output.rfind("ready on ")) << "exactly one ready line";
        EXPECT_NE(output.find("stopped"), std::string::npos) << output;
    }
    // Both runs used one data folder; the lock of the first was released on exit.
    ChildProcess again;
    int port = StartServer(again, Args());
    ASSERT_GT(port, 0);
    // Both rounds uploaded id 1, so the restarted server must still know it, and as one player,
    // not two.
    EXPECT_EQ(GameClient("127.0.0.1", port).Rank("1").body, "1=1");
}

TEST_F(ServerProcessTest, RefusesUnsafeOrBrokenSettings) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--listen", "0.0.0.0:0"}, "refusing to serve plain http on 0.0.0.0"},
        {{"--listen", "[::]:0"}, "refusing to serve plain http on ::"},
        {{"--listen", "192.0.2.7:0"}, "refusing to serve plain http"},
        {{"--tls-cert", "/nonexistent.pem"}, "needs both --tls-cert and --tls-key"},
        {{"--tls-cert", "/nonexistent.pem", "--tls-key", "/nonexistent.key"}, "TLS file not found"},
        {{"--top", "0"}, "--top wants"},
        {{"--store", "mysql://x"}, "--store wants"},
        {{"--bogus"}, "unknown option"},
    };
    for (const auto& c : cases) {
        // Args() is not used here because it brings its own --listen, while several cases are
        // about that option. The data folder is still set, which keeps these runs out of the
        // user's default one.
        std::vector<std::string> args{"--data-dir", (dir_ / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildProcess server;
        ASSERT_TRUE(server.Start(DUELHALL_LEADERBOARD_BIN, args));
        // A refused setting has to end the process by itself: no signal is sent, so a server that
        // started anyway would run into this time limit.
        auto status = server.Wait(10s);
        ASSERT_TRUE(status) << c.message;
        EXPECT_NE(*status, 0) << c.message;
        EXPECT_NE(server.Output().find(c.message), std::string::npos) << server.Output();
        EXPECT_EQ(server.Output().find("ready on"), std::string::npos);
    }
}

TEST_F(ServerProcessTest, ASecondServerOnTheSameDataFolderIsRefused) {
    ChildProcess first;
    ASSERT_GT(StartServer(first, Args()), 0);
    ChildProcess second;
    // Started directly, since StartServer would record a failure for the missing ready line that
    // is wanted here. Both servers ask for port 0, so they cannot clash over a port, just over the
    // folder.
    ASSERT_TRUE(second.Start(DUELHALL_LEADERBOARD_BIN, Args()));
    auto status = second.Wait(10s);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(second.Output().find("another server already uses the data folder"), std::string::npos)
        << second.Output();
}

// Every upload that was answered 200 must be in the file when the process dies without warning.
TEST_F(ServerProcessTest, EveryAcknowledgedUploadSurvivesKill9) {
    ChildProcess server;
    // The top list is used below to read back the whole board, so it must have room for each
    // upload: 6 writers x 1,500 is 9,000 at most, under 10,000.
    int port = StartServer(server, Args({"--top", "10000"}));
    ASSERT_GT(port, 0);

    std::mutex mutex;
    std::map<std::string, long long> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t) {
        writers.emplace_back([&, t] {
            GameClient client("127.0.0.1", port);
            for (int i = 0; i < 1500 && !stop; ++i) {
                // Writers never share an id: writer 2 uses 200000 to 201499. The score equals the
                // id, so a record stored under the wrong id would be noticed.
                std::string id = std::to_string(t * 100000 + i);
                long long score = t * 100000 + i;
                if (client.Upload(id, "p" + id, score, t).status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged[id] = score;
                }
            }
        });
    }
    // Kill once a good number of uploads went through, while the others are still streaming.
    for (int wait = 0; wait < 1000; ++wait) {
        {
            // Polls for up to 1,000 x 5 ms, about five seconds. The lock is released before the
            // sleep so that the writers can go on recording their answers.
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 300) {
                break;
            }
        }
        std::this_thread::sleep_for(5ms);
    }
    // SIGKILL cannot be caught, so no shutdown code gets a chance to write anything out.
    server.Signal(SIGKILL);
    ASSERT_TRUE(server.Wait(10s));
    // Set only after the kill, so that uploads are under way when it strikes; it then spares the
    // writers the rest of their rounds against a dead port.
    stop = true;
    for (auto& writer : writers) {
        writer.join();
    }
    // The writers are joined, so the map can be read without the lock from here on. This also
    // catches the polling loop having run out of time.
    ASSERT_GE(acknowledged.size(), 300u);

    ChildProcess restarted;
    port = StartServer(restarted, Args({"--top", "10000"}));
    ASSERT_GT(port, 0);
    std::string body = GameClient("127.0.0.1", port).TopList().body;
    std::map<std::string, long long> stored;
    // Only the third and fourth fields matter: "1=2=200007=p200007" is kept as score 200007 for id
    // 200007. The id can be read from the name because each upload was named "p" plus its id.
    std::regex line("^\\d+=\\d+=(\\d+)=p(\\d+)$");
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        std::string text = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        stored[match[2]] = std::stoll(match[1]);
        // The last line may come without a newline; jumping to the end of the body then finishes
        // the loop.
        start = end == std::string::npos ? body.size() : end + 1;
    }
    size_t missing = 0;
    for (const auto& [id, score] : acknowledged) {
        auto it = stored.find(id);
        // A record that came back with another score counts as lost, just like one that is absent.
        if (it == stored.end() || it->second != score) {
            ++missing;
        }
    }
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged uploads";
    // More may be stored than was acknowledged: an upload can reach the disk while the kill cuts
    // off its answer.
    EXPECT_GE(stored.size(), acknowledged.size());
}

TEST_F(ServerProcessTest, ServesHttpsWithTheConfiguredCertificate) {
    fs::path cert = dir_ / "cert.pem";
    fs::path key = dir_ / "key.pem";
    // Makes a self-signed certificate with the openssl command-line tool. The client connects by
    // address, so the address must be listed as a subject alternative name for the host check to
    // pass.
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";

    ChildProcess server;
    int port = StartServer(server, Args({"--tls-cert", cert.string(), "--tls-key", key.string()}));
    ASSERT_GT(port, 0);
    EXPECT_NE(server.Output().find("ready on https://"), std::string::npos);

    // No authority signed the certificate, so the client is handed the certificate itself to check
    // the server against.
    GameClient secure("127.0.0.1", port, cert.string());
    auto upload = secure.Upload("9", "Ann", 3, 1);
    EXPECT_EQ(upload.status, 200);
    auto rank = secure.Rank("9");
    EXPECT_EQ(rank.status, 200);
    EXPECT_EQ(rank.body, "1=1");

    // Plain http to the TLS port gets no leaderboard answer.
    GameClient plain("127.0.0.1", port);
    // How the exchange fails is left open, be it a dropped connection or an error answer; it must
    // just not deliver the rank.
    EXPECT_NE(plain.Rank("9").body, "1=1");

    // A client that does not trust this certificate refuses the connection.
    fs::path otherCert = dir_ / "other.pem";
    fs::path otherKey = dir_ / "other.key";
    std::string other =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        otherKey.string() + "' -out '" + otherCert.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(other.c_str()), 0);
    // The other certificate has the same subject and address but another key, so the refusal comes
    // from the key and not from a name that does not match. Status 0 is no HTTP status: the
    // request got no response.
    EXPECT_EQ(GameClient("127.0.0.1", port, otherCert.string()).Rank("9").status, 0);
}

}  // namespace
}  // namespace dh::test
