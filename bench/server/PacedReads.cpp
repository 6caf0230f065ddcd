// lb-paced-reads PORT PATH SECONDS [INTERVAL_US]: single reads as a player makes them, one at a
// time on one kept-alive connection to 127.0.0.1:PORT, a new one every INTERVAL_US (default
// 1000) however long the last one took. Prints how many were answered with 200, the 50th, 99th
// and 99.9th percentiles and the slowest, in microseconds. wrk measures a closed loop that keeps
// its connections busy all the time; this measures what one player waits.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads one answer (headers and a Content-Length body); its status, or 0 if the connection broke.
int ReadAnswer(int fd, std::string& buffer) {
    buffer.clear();
    char chunk[16384];
    size_t headerEnd = std::string::npos;
    size_t length = 0;
    for (;;) {
        if (headerEnd != std::string::npos && buffer.size() >= headerEnd + 4 + length) {
            return std::atoi(buffer.c_str() + 9);
        }
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            return 0;
        }
        buffer.append(chunk, static_cast<size_t>(got));
        if (headerEnd == std::string::npos && (headerEnd = buffer.find("\r\n\r\n")) != std::string::npos) {
            std::string headers = buffer.substr(0, headerEnd);
            std::transform(headers.begin(), headers.end(), headers.begin(), [](char c) {
                return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            });
            size_t at = headers.find("content-length:");
            length = at == std::string::npos ? 0 : std::strtoul(headers.c_str() + at + 15, nullptr, 10);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PORT PATH SECONDS [INTERVAL_US]\n", argv[0]);
        return 2;
    }
    int port = std::atoi(argv[1]);
    std::string request = std::string("GET ") + argv[2] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    auto until = Clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    auto interval = std::chrono::microseconds(argc > 4 ? std::atoi(argv[4]) : 1000);

    int fd = Connect(port);
    if (fd < 0) {
        std::perror("connect");
        return 1;
    }
    std::vector<double> micros;
    size_t failed = 0;
    std::string buffer;
    for (auto next = Clock::now(); next < until; next += interval) {
        std::this_thread::sleep_until(next);
        auto sent = Clock::now();
        int status = 0;
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            status = ReadAnswer(fd, buffer);
        }
        auto answered = Clock::now();
        if (status == 200) {
            micros.push_back(std::chrono::duration<double, std::micro>(answered - sent).count());
        } else {
            ++failed;
            ::close(fd);
            fd = Connect(port);
            if (fd < 0) {
                std::perror("connect");
                return 1;
            }
        }
        next = std::max(next, answered - interval);  // no burst to catch up after a slow one
    }
    ::close(fd);
    if (micros.empty()) {
        std::fprintf(stderr, "no read was answered\n");
        return 1;
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double share) {
        return micros[std::min(micros.size() - 1,
                               static_cast<size_t>(share * static_cast<double>(micros.size())))];
    };
    std::printf("%zu answered, %zu failed, p50 %.0f us, p99 %.0f us, p99.9 %.0f us, max %.0f us\n",
                micros.size(), failed, at(0.5), at(0.99), at(0.999), micros.back());
    return failed == 0 ? 0 : 1;
}
