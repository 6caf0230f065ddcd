/*
 * Starts the leaderboard process: arguments and environment become settings, signals and the
 * descriptor limit are prepared, the store is opened, and the server gets both the store and a
 * maker of judges, then runs until it is stopped. The order matters: the stop signals are blocked
 * before a thread is started here, and the watcher starts after Bind, so the early returns leave
 * no thread to join. The exit code is 0 for help or a normal stop, 1 when the start fails and 2
 * when the arguments give no settings.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "LeaderboardServer.h"
#include "ServerLog.h"
#include "Settings.h"
#include "StoreFactory.h"
#include "ThreadName.h"
#include "replay/GameJudge.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = dh::Settings::Parse(args, [](const char* name) { return std::getenv(name); });
    if (parsed.help) {
        std::fputs(dh::Settings::HelpText().c_str(), stdout);
        return 0;
    }
    if (!parsed.settings) {
        std::fprintf(stderr, "duelhall-leaderboard: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    dh::Settings settings = std::move(*parsed.settings);
    dh::ServerLog::SetLevel(settings.logLevel);

    // Every thread started from here on inherits the mask; only the watcher below takes the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection the client has closed then fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    // Every open connection is a descriptor: take all the system allows this process.
    rlimit files{};
    // Only the soft limit is raised, as far as the hard one, which needs no privilege. If a call
    // fails, the server goes on with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::string error = settings.Refusal();
    if (!error.empty()) {
        dh::ServerLog::Error(error);
        return 1;
    }
    auto store = dh::StoreFactory::Open(settings, error);
    if (!store) {
        dh::ServerLog::Error("cannot open the store: " + error);
        return 1;
    }
    // Taken here because the store is moved into the server below and the ready line still needs
    // its name.
    std::string storeName = store->Describe();
    // Every replay thread loads the content itself, from the one folder.
    std::filesystem::path content =
        settings.contentDir.empty() ? dh::GameJudge::DefaultContentDir() : settings.contentDir;
    dh::ProgressJudgeMaker judges = [content](std::string& why) -> std::unique_ptr<dh::ProgressJudge> {
        return dh::GameJudge::Open(content, why);
    };
    dh::LeaderboardServer server(settings, std::move(store), std::move(judges));
    if (!server.Bind(error)) {
        dh::ServerLog::Error(error);
        return 1;
    }

    std::promise<void> finished;
    auto finishedFuture = finished.get_future();
    std::thread watcher = dh::StartNamedThread("lb-signals", [&] {
        // The wait ends every 200 ms without a signal, so that the loop can also notice a Run()
        // that returned by itself.
        timespec tick{0, 200 * 1000 * 1000};
        for (;;) {
            int signal = sigtimedwait(&stopSignals, nullptr, &tick);
            if (signal > 0) {
                dh::ServerLog::Info(std::string("received ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") +
                                    ", stopping");
                // Repeated because a stop that lands before the accept loop runs would be lost.
                do {
                    server.Stop();
                } while (finishedFuture.wait_for(std::chrono::milliseconds(100)) !=
                         std::future_status::ready);
                return;
            }
            if (finishedFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                return;
            }
        }
    });

    dh::ServerLog::Info("ready on " + server.Url() + " (store: " + storeName + ")");
    server.Run();
    // Must come before the join: the watcher leaves its loops only once this is set.
    finished.set_value();
    watcher.join();
    auto pings = server.Store().PingCount();
    dh::ServerLog::Info("stopped" +
                        (pings ? ", " + std::to_string(*pings) + " pings counted" : std::string()));
    return 0;
}
