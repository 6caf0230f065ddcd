#pragma once

#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace dh::test {

// A redis-server of the test's own on 127.0.0.1 and a free port, without persistence, stopped
// when dropped. Flush() empties it between tests.
class RedisTestServer {
public:
    bool Start(std::string& error);
    int Port() const { return port_; }
    std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    bool Flush();
    ~RedisTestServer();

private:
    bool Command(const std::string& command, std::string& reply);

    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

// A port nobody listens on right now, from the kernel's pick.
int FreePort();

}  // namespace dh::test
