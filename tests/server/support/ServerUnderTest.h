#pragma once

#include <memory>
#include <string>
#include <thread>

#include "LeaderboardServer.h"
#include "Settings.h"

namespace dh::test {

// A LeaderboardServer running in this process on 127.0.0.1 and a port the kernel picks, on its
// own thread; stopped and joined when dropped.
class ServerUnderTest {
public:
    // nullptr with a reason in error when the store or the socket cannot be opened.
    // `judges` replay progress uploads; without them the server does not serve them.
    static std::unique_ptr<ServerUnderTest> Start(Settings settings, std::string& error,
                                                  ProgressJudgeMaker judges = {});
    // With a store of the test's own (a wrapper that counts or fails calls).
    static std::unique_ptr<ServerUnderTest> Start(Settings settings, std::unique_ptr<LeaderboardStore> store,
                                                  std::string& error, ProgressJudgeMaker judges = {});
    ~ServerUnderTest();

    int Port() const { return server_->Port(); }
    LeaderboardServer& Server() { return *server_; }

private:
    std::unique_ptr<LeaderboardServer> server_;
    std::thread thread_;
};

}  // namespace dh::test
