#pragma once
// The HTTP client in the browser, on fetch(). Answers arrive from the browser's event loop and
// are handed to their requests in Poll(), on the frame loop, as the desktop client does. Plain
// http is allowed only to the page's own origin; anywhere else must be https.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace dh {

class FetchHttpClient : public HttpClient {
public:
    struct Settings {
        int timeoutMs = 20000;
        std::size_t maxBodyBytes = 1024 * 1024;
    };
    FetchHttpClient();
    explicit FetchHttpClient(Settings settings);
    ~FetchHttpClient() override;

    std::shared_ptr<HttpRequest> Get(const std::string& url) override;
    std::shared_ptr<HttpRequest> PostForm(const std::string& url, const FormFields& fields) override;
    void Poll() override;
    void CancelAll() override;

    // Called from the page's script when a transfer ends (see the .cpp).
    void Arrived(int id, HttpResponse response);
    static FetchHttpClient* Current();
    // Transfers whose answer has not come yet.
    int Pending() const;

private:
    std::shared_ptr<HttpRequest> Start(const std::string& method, const std::string& url,
                                       const std::string& body);
    Settings settings_;
    struct Transfer {
        std::weak_ptr<HttpRequest> request;
        bool arrived = false;
        HttpResponse response;
    };
    std::map<int, Transfer> transfers_;
    int nextId_ = 1;
};

}  // namespace dh
