#pragma once
// An HTTPS server on 127.0.0.1 for the HTTP client's certificate tests: makes a throwaway
// certificate authority and a server certificate for the address 127.0.0.1 with the openssl
// tool, then runs "openssl s_server -www", which answers every GET with a status page.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/support/ScratchDir.h"

namespace dh::test {

class TlsTestServer {
public:
    TlsTestServer();
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // False when the server could not be made; Why() says what went wrong.
    bool Started() const { return port_ != 0; }
    const std::string& Why() const { return why_; }
    int Port() const { return port_; }
    // The authority that signed the server's certificate, in PEM.
    std::filesystem::path CaFile() const { return dir_ / "ca.pem"; }

private:
    bool Run(const std::vector<std::string>& arguments);

    ScratchDir dir_;
    pid_t server_ = -1;
    int port_ = 0;
    std::string why_;
};

}  // namespace dh::test
