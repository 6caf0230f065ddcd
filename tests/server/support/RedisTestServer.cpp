/*
 * Starts a redis-server child process on a free loopback port and talks to it through hiredis.
 * Start picks a port, polls with PING until something answers, and then compares process ids to be
 * sure the answer came from its own child. Flush and these checks all go through Command, which
 * opens a connection for each call, so no connection state outlives a command.
 */
#include "support/RedisTestServer.h"

#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace dh::test {

// Binds to port 0 so that the kernel chooses, then reads the choice back. The socket is closed
// before returning, so the port is only free at that moment and not reserved; 0 means that binding
// or reading failed.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool RedisTestServer::Start(std::string& error) {
    // A port can be taken between the pick and redis binding it; then try another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        process_ = std::make_unique<ChildProcess>();
        // Staying in the foreground matters beyond the log: a daemonized Redis would fork, and its
        // process id would no longer match the child's Pid().
        if (!process_->Start(REDIS_SERVER_BIN, {"--port", std::to_string(port_), "--bind", "127.0.0.1",
                                                "--save", "", "--appendonly", "no", "--daemonize", "no"})) {
            error = "cannot start " REDIS_SERVER_BIN;
            return false;
        }
        // 250 rounds with 20 ms pauses give Redis about five seconds to come up, plus the time the
        // commands take.
        for (int wait = 0; wait < 250; ++wait) {
            std::string reply;
            if (Command("PING", reply) && reply == "PONG") {
                // Another suite running at the same time may have started its own Redis on the
                // same pick: only ours will do, or both would empty each other's board.
                if (Command("INFO server", reply) &&
                    reply.find("\nprocess_id:" + std::to_string(process_->Pid()) + "\r") !=
                        std::string::npos) {
                    return true;
                }
                // Someone else's Redis holds the port, so waiting longer is pointless; drop our
                // child and pick again.
                break;
            }
            // A zero timeout only polls: a status means that the child has already exited, for
            // instance because it could not bind the port.
            if (process_->Wait(std::chrono::milliseconds(0))) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The output must be read before the process is dropped. A later attempt may still succeed
        // with this text left in error, so the return value decides.
        error = "redis-server did not come up on its own port: " + process_->Output();
        process_.reset();
    }
    return false;
}

bool RedisTestServer::Flush() {
    std::string reply;
    return Command("FLUSHALL", reply) && reply == "OK";
}

// True only for a status or string reply, whose text is copied out before the reply is freed; an
// error or integer reply gives false and leaves reply as it was.
bool RedisTestServer::Command(const std::string& command, std::string& reply) {
    timeval timeout{1, 0};
    redisContext* context = redisConnectWithTimeout("127.0.0.1", port_, timeout);
    if (context == nullptr || context->err != 0) {
        if (context != nullptr) {
            redisFree(context);
        }
        return false;
    }
    auto* answer = static_cast<redisReply*>(redisCommand(context, command.c_str()));
    bool ok = answer != nullptr && (answer->type == REDIS_REPLY_STATUS || answer->type == REDIS_REPLY_STRING);
    if (ok) {
        reply.assign(answer->str, answer->len);
    }
    if (answer != nullptr) {
        freeReplyObject(answer);
    }
    redisFree(context);
    return ok;
}

RedisTestServer::~RedisTestServer() {
    if (process_) {
        process_->Signal(SIGTERM);
        // SIGTERM lets Redis shut down by itself; SIGKILL follows only if it is still running
        // after five seconds.
        if (!process_->Wait(std::chrono::seconds(5))) {
            process_->Signal(SIGKILL);
            process_->Wait(std::chrono::seconds(5));
        }
    }
}

}  // namespace dh::test
