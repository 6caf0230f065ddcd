/*
 * Runs a LeaderboardServer on a background thread of the test process. The first Start opens the
 * store from the settings and hands it to the second, which binds the socket and only then starts
 * the thread. The destructor stops the server and joins that thread.
 */
#include "support/ServerUnderTest.h"

#include "StoreFactory.h"

namespace dh::test {

std::unique_ptr<ServerUnderTest> ServerUnderTest::Start(Settings settings, std::string& error,
                                                        ProgressJudgeMaker judges) {
    auto store = StoreFactory::Open(settings, error);
    if (!store) {
        return nullptr;
    }
    return Start(std::move(settings), std::move(store), error, std::move(judges));
}

std::unique_ptr<ServerUnderTest> ServerUnderTest::Start(Settings settings,
                                                        std::unique_ptr<LeaderboardStore> store,
                                                        std::string& error, ProgressJudgeMaker judges) {
    // Overrides whatever address the caller set; port 0 lets the kernel choose, and Port() tells
    // which.
    settings.listenHost = "127.0.0.1";
    settings.listenPort = 0;
    auto running = std::unique_ptr<ServerUnderTest>(new ServerUnderTest());
    running->server_ = std::make_unique<LeaderboardServer>(settings, std::move(store), std::move(judges));
    // Binding on the caller's thread lets a failure come back through error.
    if (!running->server_->Bind(error)) {
        return nullptr;
    }
    // The thread holds a plain pointer, so server_ must stay alive until the join.
    running->thread_ = std::thread([server = running->server_.get()] { server->Run(); });
    return running;
}

ServerUnderTest::~ServerUnderTest() {
    // No thread exists when Bind failed, so there is nothing to stop.
    if (thread_.joinable()) {
        server_->Stop();
        thread_.join();
    }
}

}  // namespace dh::test
