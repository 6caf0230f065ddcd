#pragma once
// The game's real HTTP client, on libcurl's multi interface: transfers advance only inside
// Poll(), on the frame-loop thread, so the game runs no network thread of its own. TLS
// certificates are always verified; plain http is allowed only to this machine (loopback), for
// tests and a local server. Every failure is reported as an outcome with a log line.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"

namespace dh {

class CurlHttpClient : public HttpClient {
public:
    struct Settings {
        std::chrono::milliseconds connectTimeout{10000};
        std::chrono::milliseconds totalTimeout{30000};
        std::size_t maxBodyBytes = 1024 * 1024;
        // The system's trusted authorities; empty: found with FindSystemBundle().
        std::string caBundle;
        // A PEM file whose certificates are trusted besides the bundle (a test server's CA).
        std::string extraCaFile;
    };

    CurlHttpClient();
    explicit CurlHttpClient(Settings settings);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpRequest> Get(const std::string& url) override;
    std::shared_ptr<HttpRequest> PostForm(const std::string& url, const FormFields& fields) override;
    void Poll() override;
    void CancelAll() override;

    // Applies to requests started afterwards.
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
    void SetExtraCaFile(std::string pemFile);
    // Transfers still under way.
    std::size_t InFlight() const;
    // Sleeps until a transfer has something to do or the timeout passes; for loops that have
    // nothing else to do than wait for the network (tests, tools).
    void WaitForActivity(std::chrono::milliseconds timeout);

    // The system's bundle of trusted authorities: $SSL_CERT_FILE when set, else the first file that
    // exists of the places distributions keep it (Debian, Fedora/RHEL, openSUSE, Alpine, the BSDs).
    // Empty when there is none; curl then uses the default it was built with.
    static std::string FindSystemBundle(const std::function<bool(const std::string&)>& isFile,
                                        const char* sslCertFile);

    // "" when the client would send to url; otherwise why it refuses (a scheme other than
    // http/https, plain http to another machine, an address it cannot parse).
    static std::string RefusalOf(const std::string& url);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dh
