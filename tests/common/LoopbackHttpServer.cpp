/*
 * Accepts loopback connections on a background thread and answers each with what the handler
 * returns. Handle reads one request, records it under the mutex, calls the handler and then writes
 * the reply or parks the connection. The handler runs on the server's thread, so state it shares
 * with the test needs its own protection. Destruction stops and joins the thread before it closes
 * the sockets.
 */
#include "common/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace dh::test {

namespace {

// Port 0 lets the kernel pick a free port, so tests running side by side don't collide;
// getsockname then reads back the one chosen.
int BoundSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("bind failed");
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has gone
// away into a false result instead of a SIGPIPE that would end the test.
bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = BoundSocket(port_);
    // Listening starts before the thread does, so a client that connects right after construction
    // is queued, not refused.
    if (listen(listener_, 16) != 0)
        throw std::runtime_error("listen failed");
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    // After the join no other thread touches hung_ or listener_, so they need no lock. An idle
    // server notices stop_ within about 20 ms; one busy with a request finishes it first.
    thread_.join();
    for (int fd : hung_)
        close(fd);
    close(listener_);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
    // Returns a copy, because the server thread may append while the caller still reads.
    std::lock_guard lock(mutex_);
    return requests_;
}

int LoopbackHttpServer::RefusingPort(int& socketToClose) {
    int port = 0;
    // Bound but never listening: connections to it are refused.
    socketToClose = BoundSocket(port);
    return port;
}

void LoopbackHttpServer::Serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The short timeout is what lets the loop see stop_; a bare accept would block until the
        // next client came.
        if (poll(&p, 1, 20) <= 0)
            continue;
        int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            Handle(connection);
    }
}

void LoopbackHttpServer::Handle(int connection) {
    // Limits each single recv or send to two seconds, so a silent client can't hold the thread,
    // and with it the destructor, forever.
    timeval timeout{2, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string data;
    char buffer[8192];
    size_t headerEnd;
    // The header may arrive in pieces, and the last piece may already hold the start of the body.
    // A client that closes or stalls before the blank line is dropped unrecorded.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            close(connection);
            return;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    Request request;
    std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
    // position 4.
    size_t space1 = requestLine.find(' ');
    size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(at, end - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            // Lower-cased so that the content-length lookup below, and those in tests, work
            // however the client writes the name. A repeated header keeps its last value.
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
        at = end + 2;
    }
    size_t length =
        request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    request.body = data.substr(headerEnd + 4);
    // Reads only what the header read didn't already bring. If the client closes or stalls early,
    // the handler still gets the shorter body.
    while (request.body.size() < length) {
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    {
        // The lock ends before the handler runs, so a handler may call Requests() without a
        // deadlock, and it finds its own request there.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    Reply reply = handler_(request);
    if (reply.hang) {
        // Left open so the client waits until its own timeout instead of seeing a close. The
        // destructor closes it.
        hung_.push_back(connection);
        return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    if (!reply.contentType.empty())
        response += "Content-Type: " + reply.contentType + "\r\n";
    // Without the length, the client can tell the end of the body only by the close below.
    if (reply.sendLength)
        response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const std::string& header : reply.extraHeaders)
        response += header + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (SendAll(connection, response))
        SendAll(connection, reply.body);
    shutdown(connection, SHUT_WR);
    close(connection);
}

}  // namespace dh::test
